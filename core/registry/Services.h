#pragma once

#include "core/object/P.h"

// The accessors of the library's global services and the creators that wire each
// service to its class. An accessor returns the counted pointer that the registry of
// singletons keeps: valid until unload, made on the first call, on the calling thread.
// Callers copy it when they keep the object.
//
//   P<ITimeManager> clock = getTimeManager();
//   int64_t now = clock->getTimeMs();

namespace ovra {

class CMersenneTwisterRandomNumberGenerator;
class CThreadLocalStorage;
class CThreadLocalStorageManager;
class IFileSystemManager;
class IFileTypesManager;
class IIconFactory;
class IPathes;
class ISignal;
class ISignalFactory;
class ISimpleThreadLocalStorageFactory;
class IStreamManager;
class IStringLocalizer;
class ISystem;
class IThreadManager;
class ITimeManager;
class IValueStoreManager;

// A win32::CSystem.
P<ISystem>& getSystem();
P<ISystem> createSystem();

// A CStreamManager that already holds a win32::CDiskStreamFactory, its only factory.
P<IStreamManager>& getStreamManager();
P<IStreamManager> createStreamManager();

// A CValueStoreManager that already holds a win32::CRegistryValueStoreFactory, asked first,
// and a CXmlValueStoreFactory.
P<IValueStoreManager>& getValueStoreManager();
P<IValueStoreManager> createValueStoreManager();

// A win32::CPathes, the converter between "file" URIs and Windows paths.
P<IPathes>& getPathes();
P<IPathes> createPathes();

// A win32::CTimeManager.
P<ITimeManager>& getTimeManager();
P<ITimeManager> createTimeManager();

// A win32::CThreadManager.
P<IThreadManager>& getThreadManager();
P<IThreadManager> createThreadManager();

// A CFileSystemManager that already holds a win32::CFileSystem.
P<IFileSystemManager>& getFileSystemManager();
P<IFileSystemManager> createFileSystemManager();

// A win32::CSignalFactory.
P<ISignalFactory>& getSignalFactory();
P<ISignalFactory> createSignalFactory();
// A new signal, not set, from the global signal factory.
P<ISignal> createSignal();

// A win32::CFileTypesManager.
P<IFileTypesManager>& getFileTypesManager();
P<IFileTypesManager> createFileTypesManager();

// A win32::CIconFactory.
P<IIconFactory>& getIconFactory();
P<IIconFactory> createIconFactory();

// A win32::CSimpleThreadLocalStorageFactory.
P<ISimpleThreadLocalStorageFactory>& getSimpleThreadLocalStorageFactory();
P<ISimpleThreadLocalStorageFactory> createSimpleThreadLocalStorageFactory();

// The thread-local storage manager behind every CThreadLocalStorage.
P<CThreadLocalStorageManager>& getThreadLocalStorageManager();

// The slot in which the exceptions keep their per-thread texts.
P<CThreadLocalStorage>& getThreadLocalStorage();

// A CStringLocalizer without texts or parent; localize (core/errors/localize.h) asks it, and
// callers with texts of their own set them here or hang their localizer in as its parent.
//
//   getStringLocalizer()->set(String("ovra.CNoSuchObjectError.desc"), String(L"Weg."));
P<IStringLocalizer>& getStringLocalizer();
P<IStringLocalizer> createStringLocalizer();

// The process-wide random number generator.
P<CMersenneTwisterRandomNumberGenerator>& getRandomNumberGenerator();

}  // namespace ovra
