#pragma once

class QComboBox;

// The one set-up of every pop-up menu. Its items may come from outside (a
// directory of thousands of receivers, addresses up to the shown bound), so
// opening it or sizing it must not measure each item's text: laying out a
// mixed-script item of 1,024 characters costs about a millisecond, and a
// directory of 3,700 such names held the event loop for seconds at each
// opening.
namespace PopupMenu {

// Its list drops down below the control at the control's width (the style's
// menu-like pop-up widens itself to the widest item, measuring them all),
// its rows share the height of the first, and its size hint does not follow
// the items. Items are drawn as always, a long one cut at the list's edge.
void setUp(QComboBox &popup);

} // namespace PopupMenu
