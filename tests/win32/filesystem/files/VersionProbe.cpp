// A DLL that carries nothing but a version resource (VersionProbe.rc), for the file
// information tests.
extern "C" __declspec(dllexport) int versionProbe() {
  return 1;
}
