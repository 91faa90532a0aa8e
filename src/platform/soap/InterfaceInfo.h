#pragma once

#include <QList>
#include <QString>

namespace platform::soap {

// How the calls of an interface travel.
enum class BindingStyle {
    RpcEncoded,      // SOAP 1.1 section 5 encoding, the operation element in the interface's namespace
    DocumentLiteral, // one wrapped element per operation, literal arguments
    HttpGet,         // plain HTTP, arguments in the query string
    HttpPost,        // plain HTTP, arguments as a form body
};

// How the value of the SOAPAction header is made.
enum class SoapActionRule {
    None,                        // no header value
    Fixed,                       // soapActionText, with "%operationName%" replaced by the operation's name
    NamespaceInterfaceOperation, // namespace, interface name, "/", operation
    AddressOperation,            // the service's address (its namespace), "/", operation
};

// The element that carries a document-style operation's result.
enum class ResultElementRule {
    OperationResult, // the operation's name followed by "Result"
    Return,          // "return"
};

// One argument: its name, its type (an XML Schema built-in written "xsd:NAME", or the class name of a
// remotable type) and, for document style, the namespace of the data contract its members are written in.
struct ParameterInfo {
    QString name;
    QString typeName;
    QString contractNamespace;
};

struct OperationInfo {
    QString name;
    QList<ParameterInfo> parameters;
    // False when only the leading arguments (or none) are known: such an operation is listed but cannot be
    // written as a request.
    bool argumentsKnown = true;
    QString resultType; // empty: no result
};

// An invokable interface as registered: everything a client needs to build its requests, but no address.
struct InterfaceInfo {
    QString name;
    QString owner; // the module that registered it
    QString targetNamespace;
    QString encoding; // empty when the registration names none
    BindingStyle style = BindingStyle::RpcEncoded;
    SoapActionRule actionRule = SoapActionRule::None;
    QString soapActionText; // for SoapActionRule::Fixed
    ResultElementRule resultElement = ResultElementRule::OperationResult;
    // Document style: true when argument elements are qualified with the target namespace, false when they
    // are written without a namespace.
    bool qualifiedArguments = true;
    QList<OperationInfo> operations; // in declaration order

    const OperationInfo* operation(const QString& operationName) const;
    QStringList operationNames() const;
    QString resultElementName(const QString& operationName) const;
};

} // namespace platform::soap
