#pragma once
// How every window of the program looks beyond Qt's defaults: disabled inputs
// look disabled (grey text on a grey ground), and a pick-list's drop-down
// never grows wider than the window it belongs to: long items are cut with
// "…" and show their whole text as a tooltip.

class QApplication;
class QComboBox;

namespace shell {

// Sets the palette and installs the drop-down rule on the whole application.
void applyAppLook(QApplication& app);

// The drop-down rule for one pick-list whose popup is about to show (used by
// the application-wide filter; exposed for tests).
void fitPopupToWindow(QComboBox* combo);

} // namespace shell
