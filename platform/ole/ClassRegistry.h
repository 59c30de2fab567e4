// The class registry: which module file serves a class id, under which ProgID, with which
// threading model and miscellaneous status. It is the file KORVEN/classes.conf under
// $XDG_CONFIG_HOME, written by the modules' DllRegisterServer through the helpers below.
#pragma once

#include "platform/base/String.h"
#include "platform/ole/Guid.h"

// Flags of AfxOleRegisterControlClass.
constexpr int afxRegInsertable = 0x0001;
constexpr int afxRegApartmentThreading = 0x0002;
constexpr int afxRegFreeThreading = 0x0004;

// Miscellaneous status bits of a class.
constexpr DWORD OLEMISC_RECOMPOSEONRESIZE = 0x00000001;
constexpr DWORD OLEMISC_CANTLINKINSIDE = 0x00000010;
constexpr DWORD OLEMISC_INSIDEOUT = 0x00000080;
constexpr DWORD OLEMISC_ACTIVATEWHENVISIBLE = 0x00000100;
constexpr DWORD OLEMISC_SIMPLEFRAME = 0x00010000;
constexpr DWORD OLEMISC_SETCLIENTSITEFIRST = 0x00020000;

constexpr HRESULT REGDB_E_WRITEREGDB = static_cast<HRESULT>(0x80040151u);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
constexpr HRESULT TYPE_E_LIBNOTREGISTERED = static_cast<HRESULT>(0x8002801Du);

// One registered class as read back from the registry.
struct COleClassRegistration {
    CLSID clsid = GUID_NULL;
    CString strProgID;
    CString strModulePath;     // the module file that serves the class
    CString strThreadingModel; // "Apartment", "Free" or empty
    DWORD dwMiscStatus = 0;
    BOOL bControl = FALSE;
    BOOL bInsertable = FALSE;
    GUID typeLib = GUID_NULL;
    CString strTypeLibVersion;
};

// The registry file in use (it follows $XDG_CONFIG_HOME at each call).
CString AfxOleRegistryPath();

// Registers a control class served by the module at hInstance (a module handle of this layer,
// see Module.h). FALSE when the module is unknown or the registry cannot be written.
BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, LPCTSTR pszProgID, UINT idTypeName,
                                UINT idBitmap, int nRegFlags, DWORD dwMiscStatus, REFGUID tlid,
                                WORD wVerMajor, WORD wVerMinor);
// Registers a plain (non-control) class of the module at hInstance.
BOOL AfxOleRegisterServerClass(REFCLSID clsid, LPCTSTR pszProgID, HINSTANCE hInstance, int nRegFlags);
// Removes the class and its ProgID (a ProgID that names another class is left alone).
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCTSTR pszProgID);
// Records the module's type library id and version.
BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, WORD wVerMajor = 1, WORD wVerMinor = 0);
BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor = 0, WORD wVerMinor = 0, DWORD lcid = 0);

// Looks a class up; FALSE when it is not registered.
BOOL AfxOleGetClassRegistration(REFCLSID clsid, COleClassRegistration* pReg);
HRESULT CLSIDFromProgID(LPCTSTR lpszProgID, LPCLSID lpclsid);
// REGDB_E_CLASSNOTREG when the class is unknown; the status is for every aspect.
HRESULT OleRegGetMiscStatus(REFCLSID clsid, DWORD dwAspect, DWORD* pdwStatus);
