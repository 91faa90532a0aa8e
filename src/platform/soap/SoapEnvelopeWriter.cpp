/*
 * Builds the SOAP 1.1 request for one operation and works out its SOAPAction value. A request is
 * first checked against the interface description; then each argument is written by a recursive
 * writer, one for RPC/encoded and one for document/literal, which checks values against the type
 * registry as it goes. Recursion ends at "xsd:" types, whose text comes from a single conversion
 * function. Any mismatch throws std::invalid_argument, and as the output buffer is local, a partly
 * written document never reaches the caller.
 */
#include "SoapEnvelopeWriter.h"

#include "platform/soap/RemotableTypeRegistry.h"

#include <QDateTime>
#include <QLocale>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace platform::soap {

namespace {

const QString kEnvelope = QString::fromLatin1(SoapEnvelopeWriter::EnvelopeNamespace);
const QString kEncoding = QString::fromLatin1(SoapEnvelopeWriter::EncodingNamespace);
const QString kSchema = QString::fromLatin1(SoapEnvelopeWriter::SchemaNamespace);
const QString kInstance = QString::fromLatin1(SoapEnvelopeWriter::SchemaInstanceNamespace);
const QString kXsdPrefix = QStringLiteral("xsd:");

[[noreturn]] void refuse(const QString& message) {
    throw std::invalid_argument(message.toStdString());
}

// The prefix alone separates built-in types from registered classes, so every type name without
// "xsd:" is looked up in the registry.
bool isBuiltIn(const QString& typeName) {
    return typeName.startsWith(kXsdPrefix);
}

// The text of a plain value in the lexical form of its XML Schema type.
QString lexical(const QString& typeName, const QString& element, const QVariant& value) {
    // Expects a name that passed isBuiltIn, as it cuts off the prefix unchecked: "xsd:int" becomes
    // "int".
    const QString type = typeName.mid(kXsdPrefix.size());
    bool ok = true;
    QString text;
    if (type == QLatin1String("boolean")) {
        // toBool reports no failure, so `ok` stays true here. A string value counts as false when
        // it is empty, "0" or "false", and as true otherwise.
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (type == QLatin1String("int") || type == QLatin1String("long") ||
               type == QLatin1String("short") || type == QLatin1String("byte") ||
               type == QLatin1String("unsignedByte")) {
        text = QString::number(value.toLongLong(&ok));
    } else if (type == QLatin1String("double") || type == QLatin1String("decimal") ||
               type == QLatin1String("float")) {
        // Uses the fewest digits that read back as the same double, so 0.1 is written as "0.1" and
        // not with trailing rounding digits.
        text = QString::number(value.toDouble(&ok), 'g', QLocale::FloatingPointShortest);
    } else if (type == QLatin1String("dateTime")) {
        const QDateTime moment = value.toDateTime();
        // toDateTime has no success flag, so an invalid result is what marks a value that could
        // not be converted.
        ok = moment.isValid();
        text = moment.toString(Qt::ISODateWithMs);
    } else if (type == QLatin1String("base64Binary")) {
        text = QString::fromLatin1(value.toByteArray().toBase64());
    } else if (type == QLatin1String("string")) {
        text = value.toString();
    } else {
        refuse(QStringLiteral("O tipo %1 do elemento %2 não é conhecido.").arg(typeName, element));
    }
    // Reached by every known type, so that a failed conversion is refused instead of being sent as
    // the zero or empty text it produced.
    if (!ok)
        refuse(QStringLiteral("O valor do elemento %1 não é do tipo %2.").arg(element, typeName));
    return text;
}

void writeNil(QXmlStreamWriter& xml) {
    xml.writeAttribute(kInstance, QStringLiteral("nil"), QStringLiteral("true"));
}

// Refuses members the class does not declare, which the writers would otherwise drop silently
// because they walk the declared members. A declared member missing from the value is accepted and
// simply not written.
void checkMembers(const RemotableTypeInfo& type, const SoapValue& value, const QString& element) {
    if (value.kind() != SoapValue::Kind::Structure)
        refuse(QStringLiteral("O elemento %1 espera uma estrutura %2.").arg(element, type.className));
    for (const auto& [name, member] : value.members()) {
        // clang 14, the fuzzing preset's compiler, cannot capture a structured binding.
        const QString& memberName = name;
        const bool known = std::any_of(type.members.begin(), type.members.end(),
                                       [&](const RemotableMember& m) { return m.name == memberName; });
        if (!known)
            refuse(QStringLiteral("A classe %1 não tem o membro %2.").arg(type.className, name));
    }
}

} // namespace

// Gives the writers a type they can walk: the name must be registered and, for a class, its
// members known. Arrays skip the second test because their content is described by the item class.
const RemotableTypeInfo& SoapEnvelopeWriter::writableType(const QString& typeName) const {
    const RemotableTypeInfo* type = m_types.typeByClass(typeName);
    if (!type)
        refuse(QStringLiteral("A classe %1 não está registrada.").arg(typeName));
    if (!type->isArray() && !type->membersKnown)
        refuse(QStringLiteral("Os membros da classe %1 não estão registrados.").arg(typeName));
    return *type;
}

QString SoapEnvelopeWriter::soapAction(const InterfaceInfo& service, const QString& operationName) {
    // Comes before the rule is looked at, so an unknown operation is refused even where the rule
    // yields no header value.
    if (!service.operation(operationName))
        refuse(QStringLiteral("A interface %1 não tem a operação %2.").arg(service.name, operationName));
    QString base = service.targetNamespace;
    switch (service.actionRule) {
    case SoapActionRule::None:
        return QString();
    case SoapActionRule::Fixed:
        // Works on a copy because replace edits the string in place and the service is const. Text
        // "urn:a#%operationName%" with operation "Get" gives "urn:a#Get".
        return QString(service.soapActionText).replace(QStringLiteral("%operationName%"), operationName);
    case SoapActionRule::NamespaceInterfaceOperation:
        // Adds a slash only when one is missing: "urn:a" and "urn:a/" with interface "IStock" and
        // operation "Get" both give "urn:a/IStock/Get".
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        return base + service.name + QLatin1Char('/') + operationName;
    case SoapActionRule::AddressOperation:
        // Removes all trailing slashes, not just one, so that exactly one precedes the operation:
        // "urn:a//" with "Get" gives "urn:a/Get".
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        return base + QLatin1Char('/') + operationName;
    }
    return QString();
}

QByteArray SoapEnvelopeWriter::request(const InterfaceInfo& service, const QString& operationName,
                                       const QList<SoapValue>& arguments) const {
    const OperationInfo* op = service.operation(operationName);
    if (!op)
        refuse(QStringLiteral("A interface %1 não tem a operação %2.").arg(service.name, operationName));
    // The plain HTTP styles carry their arguments in the query string or form body and have no
    // envelope to write.
    if (service.style != BindingStyle::RpcEncoded && service.style != BindingStyle::DocumentLiteral)
        refuse(QStringLiteral("A interface %1 não usa SOAP.").arg(service.name));
    if (!op->argumentsKnown)
        refuse(QStringLiteral("Os argumentos da operação %1 de %2 não estão registrados.")
                   .arg(operationName, service.name));
    // Arguments are matched to parameters by position, and this equality is what keeps the indexed
    // access in the loop below within range.
    if (arguments.size() != op->parameters.size())
        refuse(QStringLiteral("A operação %1 espera %2 argumentos, recebeu %3.")
                   .arg(operationName)
                   .arg(op->parameters.size())
                   .arg(arguments.size()));

    const bool rpc = service.style == BindingStyle::RpcEncoded;
    QByteArray out;
    QXmlStreamWriter xml(&out);
    // Indentation would add whitespace between the elements, so the document is written without
    // it.
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    // Namespaces declared before a start element are attached to the next one opened, here
    // Envelope. The prefixes must be bound there because attribute values further down spell out
    // "xsd:" and "SOAP-ENC:" as plain text.
    xml.writeNamespace(kEnvelope, QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(kSchema, QStringLiteral("xsd"));
    xml.writeNamespace(kInstance, QStringLiteral("xsi"));
    if (rpc)
        xml.writeNamespace(kEncoding, QStringLiteral("SOAP-ENC"));
    xml.writeStartElement(kEnvelope, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelope, QStringLiteral("Body"));
    if (rpc)
        xml.writeAttribute(kEnvelope, QStringLiteral("encodingStyle"), kEncoding);
    // Body's start tag is still open at this point, so NS1 is declared on Body and the operation
    // element then takes that prefix.
    xml.writeNamespace(service.targetNamespace, QStringLiteral("NS1"));
    xml.writeStartElement(service.targetNamespace, operationName);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const ParameterInfo& parameter = op->parameters.at(i);
        if (rpc)
            writeRpcValue(xml, parameter.name, parameter.typeName, arguments.at(i));
        else
            writeLiteralValue(xml, service.qualifiedArguments ? service.targetNamespace : QString(),
                              parameter.name, parameter.typeName, arguments.at(i),
                              parameter.contractNamespace);
    }
    xml.writeEndElement(); // operation
    xml.writeEndElement(); // Body
    xml.writeEndElement(); // Envelope
    xml.writeEndDocument();
    return out;
}

// Writes one RPC value as an unqualified element that carries its type in an xsi:type attribute.
// Attributes and namespace declarations must come before any text or child element, since those
// close the start tag.
void SoapEnvelopeWriter::writeRpcValue(QXmlStreamWriter& xml, const QString& element, const QString& typeName,
                                       const SoapValue& value) const {
    xml.writeStartElement(element);
    if (isBuiltIn(typeName)) {
        if (value.kind() != SoapValue::Kind::Plain)
            refuse(QStringLiteral("O elemento %1 espera um valor simples.").arg(element));
        // The registered name serves unchanged as the attribute value because the "xsd" prefix is
        // bound on Envelope. It is written ahead of the null test, so a nil element still states
        // its type.
        xml.writeAttribute(kInstance, QStringLiteral("type"), typeName);
        // Null is marked with xsi:nil and never converted, which would turn a null number into a
        // failure or a zero. A string that is empty but not null gives an empty element without
        // the mark.
        if (value.plain().isNull())
            writeNil(xml);
        else
            xml.writeCharacters(lexical(typeName, element, value.plain()));
        xml.writeEndElement();
        return;
    }
    const RemotableTypeInfo& type = writableType(typeName);
    // The prefix is fixed and declared by hand because the type names below use "NS2:" inside
    // attribute values, where the stream writer does not manage prefixes.
    xml.writeNamespace(type.xmlNamespace, QStringLiteral("NS2"));
    if (type.isArray()) {
        if (value.kind() != SoapValue::Kind::List)
            refuse(QStringLiteral("O elemento %1 espera uma lista %2.").arg(element, type.className));
        const RemotableTypeInfo* item = m_types.typeByClass(type.arrayOf);
        xml.writeAttribute(kInstance, QStringLiteral("type"), QStringLiteral("SOAP-ENC:Array"));
        // States item type and length together: three items whose XML name is "Item" give
        // "NS2:Item[3]", and an empty list gives "NS2:Item[0]".
        xml.writeAttribute(kEncoding, QStringLiteral("arrayType"),
                           QStringLiteral("NS2:%1[%2]").arg(item->xmlName).arg(value.items().size()));
        for (const SoapValue& v : value.items())
            writeRpcValue(xml, QStringLiteral("item"), item->className, v);
    } else {
        checkMembers(type, value, element);
        xml.writeAttribute(kInstance, QStringLiteral("type"), QStringLiteral("NS2:") + type.xmlName);
        // The registered order decides the order of the elements, whatever order the value's
        // members were set in.
        for (const RemotableMember& m : type.members)
            if (const SoapValue* v = value.member(m.name))
                writeRpcValue(xml, m.name, m.typeName, *v);
    }
    xml.writeEndElement();
}

// Writes one literal value with no xsi:type, so the receiver relies on element names and order.
// `elementNamespace` qualifies this element and `contractNamespace` its members; the two can
// differ on the argument itself, but are the same for everything nested in it.
void SoapEnvelopeWriter::writeLiteralValue(QXmlStreamWriter& xml, const QString& elementNamespace,
                                           const QString& element, const QString& typeName,
                                           const SoapValue& value, const QString& contractNamespace) const {
    xml.writeStartElement(elementNamespace, element);
    if (isBuiltIn(typeName)) {
        if (value.kind() != SoapValue::Kind::Plain)
            refuse(QStringLiteral("O elemento %1 espera um valor simples.").arg(element));
        if (value.plain().isNull())
            writeNil(xml);
        else
            xml.writeCharacters(lexical(typeName, element, value.plain()));
        xml.writeEndElement();
        return;
    }
    const RemotableTypeInfo& type = writableType(typeName);
    // An array type has no form of its own here. Lists are expressed in this style by a repeated
    // member of a class.
    if (type.isArray())
        refuse(QStringLiteral("O elemento %1 de estilo documento espera uma classe, não a lista %2.")
                   .arg(element, type.className));
    checkMembers(type, value, element);
    // The members are written in the argument's contract namespace; without one they stay unqualified.
    if (!contractNamespace.isEmpty() && elementNamespace != contractNamespace)
        xml.writeNamespace(contractNamespace, QStringLiteral("NS2"));
    for (const RemotableMember& m : type.members) {
        const SoapValue* v = value.member(m.name);
        // An absent member writes no element at all, unlike a present null plain value, which
        // writes an element marked nil.
        if (!v)
            continue;
        // Each item becomes a sibling element under the member's name with no wrapper around them:
        // a list of 1 and 2 in "Id" gives two "Id" elements, and an empty list gives none.
        if (m.repeated) {
            if (v->kind() != SoapValue::Kind::List)
                refuse(QStringLiteral("O membro %1 de %2 espera uma lista.").arg(m.name, type.className));
            for (const SoapValue& item : v->items())
                writeLiteralValue(xml, contractNamespace, m.name, m.typeName, item, contractNamespace);
        } else {
            // Passing the contract namespace for both parameters makes the comparison above false
            // in nested calls, so NS2 is not declared again at each level.
            writeLiteralValue(xml, contractNamespace, m.name, m.typeName, *v, contractNamespace);
        }
    }
    xml.writeEndElement();
}

} // namespace platform::soap
