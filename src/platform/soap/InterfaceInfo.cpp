/*
 * Answers questions about one interface by scanning its operation list in order and comparing
 * names exactly, case included.
 */
#include "InterfaceInfo.h"

#include <QStringList>

namespace platform::soap {

// The pointer refers to an entry inside `operations`, so it holds only while that list stays
// unchanged.
const OperationInfo* InterfaceInfo::operation(const QString& operationName) const {
    for (const OperationInfo& op : operations)
        if (op.name == operationName)
            return &op;
    return nullptr;
}

QStringList InterfaceInfo::operationNames() const {
    QStringList names;
    for (const OperationInfo& op : operations)
        names.append(op.name);
    return names;
}

QString InterfaceInfo::resultElementName(const QString& operationName) const {
    return resultElement == ResultElementRule::Return ? QStringLiteral("return")
                                                      : operationName + QStringLiteral("Result");
}

} // namespace platform::soap
