#pragma once
// The navigation table: the 19 entries of the navigation panel with the roles
// that may open them, and the path every navigation state shows.

#include <QList>
#include <QString>
#include <vector>

namespace shell {

struct NavEntry {
    int index; // lab1_0 index
    QString text;
    int heading; // index of its heading; -1 for a heading
    QList<int> roles; // roles that may open it; empty = all
    QString screen; // screen it opens; empty for a heading
    int state = 0; // navigation state it sets
    QString description;
};

// In display order: each heading followed by its entries.
const std::vector<NavEntry>& navEntries();
const NavEntry* navEntry(int index);
bool roleMayOpen(const NavEntry& entry, int role);

// "专家列表 -> 查看 -> 参与项目" for state 21; empty for an unknown state.
QString navPath(int state);
QStringList navSegments(int state);

} // namespace shell
