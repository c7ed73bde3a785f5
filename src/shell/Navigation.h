#pragma once
// The navigation table: the 21 entries of the navigation panel with the roles
// that may open them, and the path every navigation state shows.

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace shell {

// Where the user is: the screen and how it was reached, which decides the path
// shown at the top right and where "返回" leads. Numbered 1..27 in the table
// of navStates(); Keep opens a screen without changing the state.
enum class NavState {
    Keep,
    Limits,
    SetPart,
    SetMan,
    SetExpertType,
    ExpertList,
    ExpertListModify,
    ExpertListView,
    NewExpert,
    SearchExpert,
    SearchExpertView,
    ProList,
    ProListView,
    NewPro,
    NewProTemporaryExpert,
    NewProDraw,
    SearchPro,
    SearchProView,
    MyPro,
    MyProArchive,
    ExpertDiary,
    ExpertListViewProjects,
    SearchExpertViewProjects,
    ProListModify,
    ProListModifyTemporaryExpert,
    ProListModifyDraw,
    DataInOut,
    Statistics,
};

// One row of the navigation state table: the state, its number and the path
// it shows.
struct NavStateInfo {
    NavState state;
    int number;
    QStringList path;
};
const std::vector<NavStateInfo>& navStates();
// The state's number (0 for Keep) and the state of a number (Keep when unknown).
int navNumber(NavState state);
NavState navStateOf(int number);

struct NavEntry {
    int index; // lab1_0 index
    QString text;
    int heading; // index of its heading; -1 for a heading
    QList<int> roles; // roles that may open it; empty = all
    QString screen; // screen it opens; empty for a heading
    NavState state = NavState::Keep; // navigation state it sets
    QString description;
};

// In display order: each heading followed by its entries.
const std::vector<NavEntry>& navEntries();
const NavEntry* navEntry(int index);
bool roleMayOpen(const NavEntry& entry, int role);

// "专家列表 -> 查看 -> 参与项目" for ExpertListViewProjects; empty for Keep.
QString navPath(NavState state);
QStringList navSegments(NavState state);

} // namespace shell
