/* A C view of the process-wide SOAP registries, for hosts written in C: what the loaded modules have
 * registered, without any C++ type crossing the boundary. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* How many invokable interfaces are registered. */
int SoapRegisteredInterfaceCount(void);
/* How many operations the interface declares; -1 when no interface of that name is registered. */
int SoapRegisteredOperationCount(const char* interfaceName);
/* How many remotable classes and array types are registered. */
int SoapRegisteredTypeCount(void);

typedef int (*SoapRegisteredCountFunction)(void);
typedef int (*SoapRegisteredOperationCountFunction)(const char*);

#ifdef __cplusplus
}
#endif
