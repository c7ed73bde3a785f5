#pragma once
// The one way every list is shown: as many rows a page as its height holds
// (ten at least, and until it is shown), with a row number, up to two operation links per
// row, optional check boxes with "全选", four paging links, a page counter,
// the number of rows ("共 N 条") and a page number to go to. A click on a
// column's caption sorts the whole list by that column (again: the other way
// round; on "序号": back to the order it came in). Each list owns its page
// state, so a link always acts on a row of the list it belongs to.
//
// Rows are always those of list(), the list as shown (sorted): a row number
// the signals, checkedRows() and selectedRecord() give is one of list().
//
// Child object names follow the list controls: lab1(i) .. lab10(i),
// labOP_1(i), labOP_2(i), chk(i), chkAll, labAll, labPage, labFirst, labPre,
// labNext, labLast, labTotal, txtPage, labGo, the header Label1 and its
// captions labHead(c).

#include "lists/LinkLabel.h"
#include "lists/WorkingList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QColor>
#include <QList>
#include <QWidget>
#include <vector>

namespace lists {

inline const QColor kLinkColor{0, 0, 129};
inline const QColor kInactiveColor{129, 129, 129};
inline const QColor kRedColor{255, 0, 0};
inline const QColor kHeaderColor{220, 220, 220};

struct ListConfig {
    int columns = 3; // n: lab1 (row number) .. lab<n>; working-list columns 0..n-1
    QString op1; // first operation text, empty for none
    QString op2; // second operation text, empty for none
    bool checks = false; // row check boxes with "全选"
    QString header; // header text; its words caption the columns in order
    QList<int> stretch; // relative widths of lab1..lab<n> (default: equal, row number narrow)
};

// A value shown in red in one label array (2..10), e.g. {7, "停用"}.
struct RedRule {
    int array;
    QString value;
};

class PagedList : public QWidget {
    Q_OBJECT
public:
    // Rows a page has until the list is shown and at least, and at most.
    static constexpr int kDefaultPageSize = 10;
    static constexpr int kMaxRows = 40;
    // Every list has this many row slots (cellLabel(a, 0 .. kPageSize-1));
    // those past pageSize() are hidden.
    static constexpr int kPageSize = kMaxRows;

    explicit PagedList(const ListConfig& config, QWidget* parent = nullptr);

    // Paging operations.
    void RenderList(const WorkingList& list);
    void GoFirstPage();
    void GoPrevPage();
    void GoNextPage();
    void GoLastPage();
    void ApplyCheckAll();
    void ToggleCheckAll();
    // Shows page `page` (1-based; kept within the pages there are).
    void GoToPage(int page);
    // Sorts by caption `column` (0: the order rendered), or turns the order
    // round when it is sorted by that column already.
    void SortBy(int column);
    // Rows a page (1 .. kMaxRows); the first row shown stays on the page.
    void setPageSize(int rows);

    // The second operation may depend on the role; set before rendering.
    void setOperations(const QString& op1, const QString& op2);
    void setChecksEnabled(bool on);
    void setRedRules(std::vector<RedRule> rules) { m_red = std::move(rules); }

    const WorkingList& list() const { return m_list; }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    int pageSize() const { return m_pageSize; }
    int sortColumn() const { return m_sortColumn; } // -1: as rendered
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    qsizetype selectedRecord() const { return m_selected; } // 1-based, 0 after a render
    bool firstEnabled() const { return m_firstOn; }
    bool prevEnabled() const { return m_prevOn; }
    bool nextEnabled() const { return m_nextOn; }
    bool lastEnabled() const { return m_lastOn; }

    // Working-list rows (0-based) whose box is ticked on the page shown.
    QList<qsizetype> checkedRows() const;
    // First working-list row of the page shown.
    qsizetype pageStart() const { return m_page > 0 ? qsizetype(m_page - 1) * m_pageSize : 0; }

    QLabel* cellLabel(int array, int index) const; // lab<array>(index), array 1..n
    LinkLabel* opLabel(int op, int index) const; // labOP_<op>(index)
    QCheckBox* rowCheck(int index) const;

Q_SIGNALS:
    // A row's operation link was clicked: row is the 0-based working-list row.
    void operation1(qsizetype row);
    void operation2(qsizetype row);
    // After every render or page change (screens add their own marking here).
    void pageShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(int page);
    void applyOrder();
    void showCaptions();
    void fitRows();
    void clear();
    void fill(qsizetype start, qsizetype count);
    void finish();
    void setLinks(bool first, bool prev, bool next, bool last);
    void setRedColor();
    void afterPage();
    void operationClicked(int op, int index);

    ListConfig m_cfg;
    WorkingList m_rendered; // as given to RenderList
    WorkingList m_list; // as shown: m_rendered in the order sorted
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_pageSize = kDefaultPageSize;
    std::vector<RedRule> m_red;
    qsizetype m_selected = 0;
    int m_page = 0;
    int m_pageCount = 0;
    bool m_firstOn = false, m_prevOn = false, m_nextOn = false, m_lastOn = false;

    std::vector<std::vector<QLabel*>> m_cells; // [array-1][row]
    std::vector<LinkLabel*> m_op1, m_op2;
    std::vector<QCheckBox*> m_chk;
    QCheckBox* m_chkAll = nullptr;
    LinkLabel* m_labAll = nullptr;
    QLabel* m_labPage = nullptr;
    QLabel* m_labTotal = nullptr;
    QLineEdit* m_txtPage = nullptr;
    LinkLabel* m_go = nullptr;
    QLayout* m_footer = nullptr;
    std::vector<QLabel*> m_captions;
    QStringList m_captionTexts;
    LinkLabel *m_first = nullptr, *m_prev = nullptr, *m_next = nullptr, *m_last = nullptr;
    QWidget* m_checkFooter = nullptr;
};

} // namespace lists
