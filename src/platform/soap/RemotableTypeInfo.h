#pragma once

#include <QList>
#include <QString>

namespace platform::soap {

// One member of a remotable class, in the order it is written. A repeated member holds a list of values of
// its type, each written as one element under the member's name (an inline array).
struct RemotableMember {
    QString name;
    QString typeName; // "xsd:NAME" or a registered class name
    bool repeated = false;
};

// A remotable data class or array type with the XML name and namespace it is written under.
struct RemotableTypeInfo {
    QString className;
    QString owner; // the module that registered it
    QString xmlName;
    QString xmlNamespace;
    QString arrayOf; // class name of the items; empty for a class
    QList<RemotableMember> members;
    // False when the members are not registered (the contract is published elsewhere): such a type cannot
    // be written as a request argument.
    bool membersKnown = true;

    bool isArray() const { return !arrayOf.isEmpty(); }
};

} // namespace platform::soap
