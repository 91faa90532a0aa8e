#pragma once

#include "platform/soap/InterfaceInfo.h"
#include "platform/soap/SoapValue.h"

#include <QByteArray>

class QXmlStreamWriter;

namespace platform::soap {

class RemotableTypeRegistry;
struct RemotableTypeInfo;

// The SOAP 1.1 request a service receives for one call of a registered operation, and the value of its
// SOAPAction header. RPC/encoded: the operation element in the interface's namespace with typed arguments.
// Document/literal: the wrapped operation element, argument members in their contracts' namespaces.
class SoapEnvelopeWriter {
public:
    static constexpr const char* EnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
    static constexpr const char* EncodingNamespace = "http://schemas.xmlsoap.org/soap/encoding/";
    static constexpr const char* SchemaNamespace = "http://www.w3.org/2001/XMLSchema";
    static constexpr const char* SchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

    explicit SoapEnvelopeWriter(const RemotableTypeRegistry& types) : m_types(types) {}

    // One value per argument, in the operation's order. Raises std::invalid_argument when the operation is
    // unknown, its arguments or a type's members are not registered, the interface is not a SOAP binding,
    // or a value does not fit its type.
    QByteArray request(const InterfaceInfo& service, const QString& operationName,
                       const QList<SoapValue>& arguments) const;

    // The SOAPAction header's value for the operation; empty when the interface's rule gives none.
    static QString soapAction(const InterfaceInfo& service, const QString& operationName);

private:
    void writeRpcValue(QXmlStreamWriter& xml, const QString& element, const QString& typeName,
                       const SoapValue& value) const;
    void writeLiteralValue(QXmlStreamWriter& xml, const QString& elementNamespace, const QString& element,
                           const QString& typeName, const SoapValue& value,
                           const QString& contractNamespace) const;
    const RemotableTypeInfo& writableType(const QString& typeName) const;

    const RemotableTypeRegistry& m_types;
};

} // namespace platform::soap
