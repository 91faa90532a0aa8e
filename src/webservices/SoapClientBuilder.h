#pragma once

#include "platform/soap/InterfaceInfo.h"
#include "platform/soap/RemotableTypeInfo.h"

#include <span>

namespace webservices {

using platform::soap::InterfaceInfo;
using platform::soap::OperationInfo;
using platform::soap::ParameterInfo;
using platform::soap::RemotableTypeInfo;

// Small pieces the client modules build their registrations from, so that each module is a table.
namespace SoapClientBuilder {

// The default namespace of services built on Windows Communication Foundation.
inline constexpr const char* WcfNamespace = "http://tempuri.org/";

ParameterInfo text(const char* name);
ParameterInfo integer(const char* name);
// A document-style argument of a registered class, its members in `contractNamespace`.
ParameterInfo contract(const char* name, const char* className, const char* contractNamespace);

OperationInfo operation(const char* name, const QList<ParameterInfo>& parameters, const char* resultType);
// Operations of which only the names (and the leading arguments given) are registered.
QList<OperationInfo> namedOperations(std::span<const char* const> names,
                                     const QList<ParameterInfo>& leading = {});
// The seven operations of the application server's data access, first on its interfaces.
QList<OperationInfo> applicationServerOperations();

// An RPC/encoded interface whose SOAP action is "NAMESPACE#%operationName%".
InterfaceInfo rpcInterface(const char* owner, const char* name, const char* targetNamespace);
// A document/literal interface of a WCF service: default namespace, action namespace/interface/operation.
InterfaceInfo wcfInterface(const char* owner, const char* name, std::span<const char* const> operationNames,
                           const QList<ParameterInfo>& leading = {});

RemotableTypeInfo remotableClass(const char* owner, const char* className, const char* xmlName,
                                 const char* xmlNamespace);
RemotableTypeInfo arrayType(const char* owner, const char* className, const char* itemClass,
                            const char* xmlNamespace);

} // namespace SoapClientBuilder

} // namespace webservices
