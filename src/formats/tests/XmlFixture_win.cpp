// A resource-only module: the documents are in XmlFixture.rc.
extern "C" __declspec(dllexport) int XmlFixtureMarker() { return 1; }
