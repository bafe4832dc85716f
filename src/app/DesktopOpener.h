// Opens a URL or a document with the desktop's opener and tells whether it could. xdg-open tells of a
// target it has no program for only through its exit status, which QDesktopServices does not read: it
// reports success whenever xdg-open could be started.
#pragma once

class QUrl;

// True when the target was handed to a program: xdg-open ended with success, or is still running after a
// moment (it may run the browser it started until that ends). Without xdg-open, what QDesktopServices says.
// Waits for that moment at most; call it where a short wait does no harm.
bool openWithDesktop(const QUrl &url);
