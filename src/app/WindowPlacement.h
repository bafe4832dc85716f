// Where a secondary window opens: centred over its parent window and wholly on the parent's screen.
#pragma once

class QWidget;

// Shrinks the window to the screen's free area when it is larger and moves it over the centre of its
// parent (of the screen, without a parent), inside that area; a window wider than its parent starts at the
// parent's left edge.
void placeOverParent(QWidget &window);

// The same over another window, for a window that has no parent of its own.
void placeOver(QWidget &window, const QWidget *anchor);

// Over the centre of the parent without changing the window's size; a window larger than the screen's free
// area keeps its top-left corner, caption included, on the screen.
void centreOverParent(QWidget &window);
