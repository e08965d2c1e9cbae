// A reader of a document's shown bytes (the file with its unsaved edits laid over it) that has a
// window of its own, so a long scan or a glance at the caret never moves the window the view paints from.
#pragma once

#include "document/TDocumentFile.h"

#include <memory>

// The document must be open, and stay open and unchanged in size while the reader lives.
std::unique_ptr<TBufferedStream> OpenShownReader(const TDocumentFile& ADoc, int32_t AWindowSize);
