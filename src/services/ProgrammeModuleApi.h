#pragma once
// The entry points of the programme-data module "VEZiz.dll", as the client calls them. The
// module exports them under these undecorated names, all __stdcall. Strings cross as
// UTF-16 (wchar_t on Windows) and stay owned by the side that made them: the client's
// strings are valid for the length of the call; a text the module hands back through a
// replaced pointer stays the module's, valid until its next call, and is copied by the
// client at once and never freed by it.

#if defined(_WIN32)
#define PELBO_PROGRAMME_CALL __stdcall
#else
#define PELBO_PROGRAMME_CALL
#endif

namespace services::programme {

// The size of the text buffer the client hands to GetEpgInfo, zeroed whole.
constexpr unsigned kEpgBufferBytes = 2000;
constexpr unsigned kEpgBufferUnits = kEpgBufferBytes / sizeof(wchar_t);
// How far a text at a replaced pointer is read at most, in UTF-16 units.
constexpr unsigned kMaxReplacedTextUnits = 32768;

// Starts the background download of a channel group ("SPORT"); 0 when it runs.
using InitialDownloadFn = int(PELBO_PROGRAMME_CALL*)(const wchar_t* group);
// Ends the download; called once before the module is unloaded.
using UInitialDownloadFn = void(PELBO_PROGRAMME_CALL*)();
// `text` points at the client's buffer of kEpgBufferBytes; the module fills it or puts a
// pointer to a text of its own in its place. `interval` holds the refresh interval in
// seconds, which the module may change. Returns the module's result code.
using GetEpgInfoFn = int(PELBO_PROGRAMME_CALL*)(wchar_t** text, int* interval);
// Selects which pages (a page number and a range text) the module prepares.
using SetDownloadByPageRangeFn = void(PELBO_PROGRAMME_CALL*)(long page, const wchar_t* range);
// Selects the channel whose guide the module prepares.
using SetDownloadByChannelIDFn = void(PELBO_PROGRAMME_CALL*)(const wchar_t* channel);

}  // namespace services::programme
