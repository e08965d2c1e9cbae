// Reading a document's shown bytes (the file with its unsaved edits laid over it) apart from the
// view's window, so a long scan or a glance at the caret never moves the window the view paints from.
#pragma once

#include "document/TDocumentFile.h"

#include <memory>

// A reader with a window of its own. The document must be open, and stay open and unchanged in size while the reader
// lives.
std::unique_ptr<TBufferedStream> OpenShownReader(TDocumentFile& ADoc, int32_t AWindowSize);

// Copies up to ACount shown bytes from AAddress straight from the file with the edits laid over
// them, without any window; returns how many there were (none past the end).
int32_t ReadShownBytes(TDocumentFile& ADoc, int64_t AAddress, uint8_t* ABuffer, int32_t ACount);
