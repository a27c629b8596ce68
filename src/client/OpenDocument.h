// Opening a saved document with the desktop's default program for its type. Tests (and,
// later, the support library's file helper) put their own opener in place through the hook.
#pragma once

#include <QString>

#include <functional>

namespace client {

// True when a program took the file; false when the desktop has none for its type.
using OpenDocumentHook = std::function<bool(const QString &path)>;
// Returns the hook it replaces; an empty hook brings back the desktop's opener.
OpenDocumentHook SetOpenDocumentHook(OpenDocumentHook hook);

bool OpenDocument(const QString &path);

} // namespace client
