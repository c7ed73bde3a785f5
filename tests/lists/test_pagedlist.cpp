// The paged list: counter, paging links, row numbers, check boxes, operation
// links and red marking, driven through its labels like a user would.
#include "TestApp.h"
#include "lists/ElidedLabel.h"
#include "lists/PagedList.h"

#include <QLineEdit>
#include <QSignalSpy>

using namespace lists;

namespace {
const QColor kBlack(Qt::black);

// Builds a list of `rows` rows whose column 0 is the key "K<r>" and whose other cells read
// "r<r>c<c>". `cols` counts the key column too, so numbered(2, 3) gives {K0, r0c1, r0c2} and {K1,
// r1c1, r1c2}.
WorkingList numbered(int rows, int cols = 4) {
    std::vector<QStringList> out;
    for (int r = 0; r < rows; ++r) {
        QStringList row{QStringLiteral("K%1").arg(r)};
        for (int c = 1; c < cols; ++c)
            row << QStringLiteral("r%1c%2").arg(r).arg(c);
        out.push_back(row);
    }
    return WorkingList::of(std::move(out));
}

// Reads label array 1 of every slot, which holds the row number, and returns the numbers in slot
// order.
QStringList shownRowNumbers(PagedList& list) {
    QStringList out;
    for (int i = 0; i < PagedList::kPageSize; ++i)
        out << list.cellLabel(1, i)->text();
    // Only trailing empty slots are dropped, so a page of three rows gives {"1", "2", "3"}; an
    // empty slot between filled ones would stay in the result.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Inclusive on both ends: range(11, 11) is {"11"} and range(1, 10) has ten entries.
QStringList range(int first, int last) {
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QString::number(i);
    return out;
}

// Gives one letter per paging link, in the order first, previous, next, last: 'B' where the link's
// text is black and 'g' for any other colour. On the first of several pages the tables expect
// "ggBB".
QString linkColours(PagedList& list) {
    QString s;
    for (const char* n : {"labFirst", "labPre", "labNext", "labLast"})
        s += textColorOf(&list, QString::fromLatin1(n)) == kBlack ? QLatin1Char('B') : QLatin1Char('g');
    return s;
}
} // namespace

// Each private slot is a Qt Test case; a slot ending in _data supplies the rows for the slot of
// the same name without the suffix.
class TestPagedList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void render_data();
    void render();
    void paging_data();
    void paging();
    void inactiveLinksDoNothing();
    void checkAllTicksOnlyFilledRowsAndPagingUnticks();
    void checkedRowsBelongToPageShown();
    void operationLinkActsOnItsRow();
    void redMarkingFollowsValue();
    void eachListKeepsItsOwnState();
    void longTextIsElidedWithItsTooltip();
    void rowsFollowTheHeight();
    void totalAndPageJump();
    void sortOrder_data();
    void sortOrder();
    void captionClicksSortTheWholeList();
};

// "counter" is the "page/pages" text of labPage, "numbers" the row numbers shown and "links" the
// linkColours string. Eleven rows need two pages, so next and last turn black; zero rows give
// "0/0" and four grey links.
void TestPagedList::render_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("links");
    QTest::newRow("empty") << 0 << "0/0" << QStringList{} << "gggg";
    QTest::newRow("one") << 1 << "1/1" << range(1, 1) << "gggg";
    QTest::newRow("ten") << 10 << "1/1" << range(1, 10) << "gggg";
    QTest::newRow("eleven") << 11 << "1/2" << range(1, 10) << "ggBB";
    QTest::newRow("fifty") << 50 << "1/5" << range(1, 10) << "ggBB";
}

void TestPagedList::render() {
    QFETCH(int, rows);
    QFETCH(QString, counter);
    QFETCH(QStringList, numbers);
    QFETCH(QString, links);
    // The first field is the number of cells per row, matching numbered()'s default of four; the
    // two texts are the captions of operation links 1 and 2; the last string holds the column
    // captions separated by blanks.
    PagedList list({4, QStringLiteral("[修改]"), QStringLiteral("[删除]"), true, QStringLiteral("序号 名 甲 乙 操作")});
    list.RenderList(numbered(rows));
    QCOMPARE(labelText(&list, "labPage"), counter);
    QCOMPARE(shownRowNumbers(list), numbers);
    QCOMPARE(linkColours(list), links);
    // Slots past the last filled row hide their operation links and check box, so numbers.size()
    // is the count of slots expected to be visible.
    for (int i = 0; i < PagedList::kPageSize; ++i) {
        const bool filled = i < numbers.size();
        QCOMPARE(!list.opLabel(1, i)->isHidden(), filled);
        QCOMPARE(!list.opLabel(2, i)->isHidden(), filled);
        QCOMPARE(!list.rowCheck(i)->isHidden(), filled);
        if (filled) {
            QCOMPARE(list.opLabel(1, i)->text(), QStringLiteral("[修改]"));
            QCOMPARE(list.opLabel(2, i)->textColor(), kLinkColor);
            // Label array 2 shows data column 1 because array 1 holds the row number, so a label
            // array index is the data column plus one.
            QCOMPARE(list.cellLabel(2, i)->text(), QStringLiteral("r%1c1").arg(i));
        }
    }
}

// "clicks" holds the object names of the paging links, clicked in order before the counter,
// numbers and link colours are compared.
void TestPagedList::paging_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("links");
    // Eleven rows leave row 11 alone on page 2; being on the last page turns next and last grey
    // and first and previous black.
    QTest::newRow("11 last shows row 11 alone") << 11 << QStringList{"labLast"} << "2/2" << range(11, 11) << "BBgg";
    QTest::newRow("20 last shows 11-20") << 20 << QStringList{"labLast"} << "2/2" << range(11, 20) << "BBgg";
    QTest::newRow("next then first") << 25 << QStringList{"labNext", "labFirst"} << "1/3" << range(1, 10) << "ggBB";
    // Three pages forward and one back lands on page 2 of 5, which is neither end, so all four
    // links are black.
    QTest::newRow("page 3 of 5 back one")
        << 50 << QStringList{"labNext", "labNext", "labPre"} << "2/5" << range(11, 20) << "BBBB";
    QTest::newRow("page 3 of 5 back twice")
        << 50 << QStringList{"labNext", "labNext", "labPre", "labPre"} << "1/5" << range(1, 10) << "ggBB";
    QTest::newRow("next to the end") << 23 << QStringList{"labNext", "labNext"} << "3/3" << range(21, 23) << "BBgg";
    QTest::newRow("last then prev") << 23 << QStringList{"labLast", "labPre"} << "2/3" << range(11, 20) << "BBBB";
}

void TestPagedList::paging() {
    QFETCH(int, rows);
    QFETCH(QStringList, clicks);
    QFETCH(QString, counter);
    QFETCH(QStringList, numbers);
    QFETCH(QString, links);
    // Three cells per row, no operation captions, and no column captions.
    PagedList list({3, QString(), QString(), false, QString()});
    list.RenderList(numbered(rows, 3));
    for (const QString& c : clicks)
        clickNamed(&list, c);
    QCOMPARE(labelText(&list, "labPage"), counter);
    QCOMPARE(shownRowNumbers(list), numbers);
    QCOMPARE(linkColours(list), links);
}

// Five rows fit one page, so every paging link leaves the list on page 1 of 1 with rows 1 to 5.
void TestPagedList::inactiveLinksDoNothing() {
    PagedList list({3, QString(), QString(), false, QString()});
    list.RenderList(numbered(5, 3));
    for (const char* n : {"labFirst", "labPre", "labNext", "labLast"})
        clickNamed(&list, QString::fromLatin1(n));
    QCOMPARE(labelText(&list, "labPage"), QStringLiteral("1/1"));
    QCOMPARE(shownRowNumbers(list), range(1, 5));
    // This list is never rendered, yet its counter already reads "0/0" and a click on labLast
    // leaves it there.
    PagedList empty({3, QString(), QString(), false, QString()});
    clickNamed(&empty, "labLast");
    QCOMPARE(labelText(&empty, "labPage"), QStringLiteral("0/0"));
}

// Thirteen rows put rows 11 to 13 alone on page 2, so ticking all must leave slots 3 to 9
// unticked.
void TestPagedList::checkAllTicksOnlyFilledRowsAndPagingUnticks() {
    PagedList list({3, QString(), QString(), true, QString()});
    list.RenderList(numbered(13, 3));
    clickNamed(&list, "labLast");
    clickNamed(&list, "labAll"); // the label toggles the box
    QVERIFY(child<QCheckBox>(&list, "chkAll")->isChecked());
    for (int i = 0; i < PagedList::kPageSize; ++i)
        QCOMPARE(list.rowCheck(i)->isChecked(), i < 3);
    // Moving to another page clears both the row boxes and chkAll.
    clickNamed(&list, "labFirst");
    QVERIFY(!child<QCheckBox>(&list, "chkAll")->isChecked());
    for (int i = 0; i < PagedList::kPageSize; ++i)
        QVERIFY(!list.rowCheck(i)->isChecked());
    clickNamed(&list, "chkAll"); // the box itself
    // A full first page of ten rows gives ten ticked rows; the next click on chkAll clears them
    // all again.
    QCOMPARE(list.checkedRows().size(), 10);
    clickNamed(&list, "chkAll");
    QVERIFY(list.checkedRows().isEmpty());
}

// On page 2 of 25 rows, slots 1 and 4 show rows 12 and 15; checkedRows returns 0-based indexes
// into the whole list (11 and 14), not slot numbers, as key(11) being "K11" confirms.
void TestPagedList::checkedRowsBelongToPageShown() {
    PagedList list({3, QString(), QString(), true, QString()});
    list.RenderList(numbered(25, 3));
    clickNamed(&list, "labNext");
    clickOn(list.rowCheck(1));
    clickOn(list.rowCheck(4));
    const QList<qsizetype> rows = list.checkedRows();
    QCOMPARE(rows, (QList<qsizetype>{11, 14}));
    QCOMPARE(list.list().key(rows.first()), QStringLiteral("K11"));
}

// Two clicks on next reach page 3, where slot 1 holds 0-based index 21. The operation1 signal
// carries that 0-based index, while selectedRecord reports the 1-based row number 22.
void TestPagedList::operationLinkActsOnItsRow() {
    PagedList list({3, QStringLiteral("[查看]"), QString(), false, QString()});
    QSignalSpy spy(&list, &PagedList::operation1);
    list.RenderList(numbered(35, 3));
    clickNamed(&list, "labNext");
    clickNamed(&list, "labNext");
    clickOn(list.opLabel(1, 1));
    QCOMPARE(list.selectedRecord(), 22);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<qsizetype>(), 21);
    // The second operation caption is empty, so its link stays hidden even on a filled row.
    QVERIFY(list.opLabel(2, 0)->isHidden());
    list.RenderList(numbered(3, 3));
    // A new render resets the selected record to 0.
    QCOMPARE(list.selectedRecord(), 0);
}

// Each red rule pairs a label array with a value: array 3 shows data column 2 and array 4 data
// column 3. Odd rows hold "停用" in column 2, and only row 10 (0-based) holds "临时" in column 3.
void TestPagedList::redMarkingFollowsValue() {
    PagedList list({4, QString(), QString(), false, QString()});
    list.setRedRules({{3, QStringLiteral("停用")}, {4, QStringLiteral("临时")}});
    std::vector<QStringList> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back({QString::number(i), QStringLiteral("n"),
                        i % 2 ? QStringLiteral("停用") : QStringLiteral("启用"),
                        i == 10 ? QStringLiteral("临时") : QStringLiteral("正式")});
    list.RenderList(WorkingList::of(rows));
    // Slot 1 on page 1 is row 1, odd, so its "停用" cell is red; row 0 holds "启用" and "正式" and stays
    // black.
    QCOMPARE(lists::labelColor(list.cellLabel(3, 1)), kRedColor);
    QCOMPARE(lists::labelColor(list.cellLabel(3, 0)), kBlack);
    QCOMPARE(lists::labelColor(list.cellLabel(4, 0)), kBlack);
    clickNamed(&list, "labNext");
    // Row 11 ("临时") is now first on the page; row 12 is "停用".
    QCOMPARE(lists::labelColor(list.cellLabel(4, 0)), kRedColor);
    QCOMPARE(lists::labelColor(list.cellLabel(3, 1)), kRedColor);
    // Slot 2 on page 2 has no row, and its label is black again, so a colour from an earlier page
    // does not linger on an emptied slot.
    QCOMPARE(lists::labelColor(list.cellLabel(3, 2)), kBlack); // empty row
}

// A and b are separate lists; rendering b after a has moved to page 2 must not change a's page,
// rows or signals.
void TestPagedList::eachListKeepsItsOwnState() {
    PagedList a({3, QStringLiteral("[删除]"), QString(), false, QString()});
    PagedList b({3, QStringLiteral("[修改]"), QString(), false, QString()});
    QSignalSpy spyA(&a, &PagedList::operation1);
    a.RenderList(numbered(15, 3));
    clickNamed(&a, "labNext");
    b.RenderList(numbered(4, 3)); // rendered later, on its first page
    // Slot 2 on a's page 2 is 0-based index 12, which the signal reports and which a.list() keys
    // as "K12".
    clickOn(a.opLabel(1, 2));
    QCOMPARE(spyA.at(0).at(0).value<qsizetype>(), 12);
    QCOMPARE(a.list().key(12), QStringLiteral("K12"));
    QCOMPARE(labelText(&a, "labPage"), QStringLiteral("2/2"));
}

// A long name is cut with "…" on screen, its whole text stays the label's and
// becomes the tooltip; a short one has none, and paging on clears it.
void TestPagedList::longTextIsElidedWithItsTooltip() {
    const QString longName = QStringLiteral("中华人民共和国国家发展和改革委员会重大项目稽察特派员办公室综合处");
    std::vector<QStringList> rows{{QStringLiteral("K0"), longName, QStringLiteral("短")}};
    // kMaxRows + 1 rows fill more than one page at any height, so labNext always has a next page
    // to show.
    for (int r = 1; r <= PagedList::kMaxRows; ++r) // more than a page of any height
        rows.push_back({QStringLiteral("K%1").arg(r), QStringLiteral("甲"), QStringLiteral("乙")});
    PagedList list({3, {}, {}, false, QStringLiteral("序号 名 甲")});
    // The list is shown and exposed before rendering, so cells have their real width when the text
    // is measured for eliding.
    list.resize(500, 400);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.RenderList(WorkingList::of(std::move(rows)));
    auto* cell = qobject_cast<ElidedLabel*>(list.cellLabel(2, 0));
    QVERIFY(cell);
    // text() still returns the whole name while the label is elided.
    QCOMPARE(cell->text(), longName);
    QVERIFY(cell->isElided());
    QCOMPARE(cell->toolTip(), longName);
    QVERIFY(!qobject_cast<ElidedLabel*>(list.cellLabel(3, 0))->isElided());
    QVERIFY(list.cellLabel(3, 0)->toolTip().isEmpty());
    // What is drawn ends inside the cell: its last column of pixels is blank.
    const QImage shot = cell->grab().toImage();
    const QRect room = cell->contentsRect();
    // The right edge at mid-height must match the top-right pixel, taken as the cell's background,
    // so no glyph reaches the last column of pixels.
    QVERIFY(shot.pixelColor(room.right(), room.center().y()) == shot.pixelColor(room.right(), room.top()));
    // A wide cell shows the whole name and needs no tooltip.
    list.resize(2400, 400);
    // A zero wait lets the queued resize and layout events run, so the label measures its new
    // width before it is checked.
    QTest::qWait(0);
    QVERIFY(!cell->isElided());
    QVERIFY(cell->toolTip().isEmpty());
    list.resize(500, 400);
    QTest::qWait(0);
    clickNamed(&list, "labNext");
    // On page 2, slot 0 holds a short name, so the tooltip left from the long name is cleared.
    QVERIFY(list.cellLabel(2, 0)->toolTip().isEmpty());
}

// Shown, the list has as many rows as its height holds, all of them above
// the paging links; a page keeps its first row when the height changes.
void TestPagedList::rowsFollowTheHeight() {
    // One hundred rows, three cells per row, one operation caption and a tick column.
    PagedList list({3, QStringLiteral("[查看]"), QString(), true, QStringLiteral("序号 名 甲 操作")});
    list.RenderList(numbered(100, 3));
    QCOMPARE(list.pageSize(), PagedList::kDefaultPageSize); // not shown yet
    list.resize(700, 700);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Checks the page shown: exactly pageSize() filled slots, the last of them with its link and
    // box visible, the slot after it hidden, and the layout bounds measured in the list's
    // coordinates.
    const auto fits = [&list] {
        const int rows = list.pageSize();
        QCOMPARE(shownRowNumbers(list).size(), rows);
        QVERIFY(!list.cellLabel(1, rows - 1)->isHidden());
        QVERIFY(!list.opLabel(1, rows - 1)->isHidden());
        QVERIFY(!list.rowCheck(rows - 1)->isHidden());
        // The slot after the last one exists only when the page holds fewer than kMaxRows rows.
        if (rows < PagedList::kMaxRows)
            QVERIFY(list.cellLabel(1, rows)->isHidden());
        // The last row ends above the paging links, which are inside the list.
        QLabel* last = list.cellLabel(1, rows - 1);
        QLabel* page = child<QLabel>(&list, "labPage");
        // Maps the bottom of the last row into the list's coordinates so it can be compared with
        // the top of labPage.
        const int lastBottom = last->mapTo(&list, QPoint(0, last->height())).y();
        const int pageTop = page->mapTo(&list, QPoint(0, 0)).y();
        QVERIFY2(lastBottom <= pageTop, qPrintable(QStringLiteral("%1 > %2").arg(lastBottom).arg(pageTop)));
        QVERIFY(pageTop + page->height() <= list.height());
        // Not more than one row of room left over.
        QVERIFY(pageTop - lastBottom < 26 + page->height() + 12);
    };
    fits();
    const int tall = list.pageSize();
    QVERIFY2(tall > 20, qPrintable(QString::number(tall)));
    // The page count is rounded up; with 25 rows per page, (100 + 24) / 25 = 4 gives "1/4".
    QCOMPARE(labelText(&list, "labPage"), QStringLiteral("1/%1").arg((100 + tall - 1) / tall));

    clickNamed(&list, "labNext"); // rows tall+1 ..
    list.resize(700, 500);
    QTest::qWait(0);
    fits();
    const int small = list.pageSize();
    // The lower window holds fewer rows than the tall one, yet more than the default.
    QVERIFY(small < tall && small > PagedList::kDefaultPageSize);
    const QStringList shown = shownRowNumbers(list);
    // 0-based index tall stays on screen, so the page shown after the resize is the one that holds
    // it.
    QVERIFY(shown.contains(QString::number(tall + 1)));
    // That page is tall / small + 1; for tall 25 and small 18, index 25 lies on page 25 / 18 + 1 =
    // 2 of (100 + 17) / 18 = 6.
    QCOMPARE(labelText(&list, "labPage"),
             QStringLiteral("%1/%2").arg(tall / small + 1).arg((100 + small - 1) / small));
    // Ticking all still ticks the rows shown, no more.
    clickNamed(&list, "chkAll");
    QCOMPARE(list.checkedRows().size(), small);
    // Never fewer than ten rows: the list will not be made lower than those need.
    list.resize(700, 100);
    QTest::qWait(0);
    QCOMPARE(list.pageSize(), PagedList::kDefaultPageSize);
    fits();
}

// Before any render the total reads "共 0 条"; after rendering 95 rows the page box holds "1".
void TestPagedList::totalAndPageJump() {
    PagedList list({3, QString(), QString(), false, QString()});
    QCOMPARE(labelText(&list, "labTotal"), QStringLiteral("共 0 条"));
    list.RenderList(numbered(95, 3));
    QCOMPARE(labelText(&list, "labTotal"), QStringLiteral("共 95 条"));
    QCOMPARE(child<QLineEdit>(&list, "txtPage")->text(), QStringLiteral("1"));
    typeInto(&list, "txtPage", QStringLiteral("7"));
    clickNamed(&list, "labGo");
    // Page 7 of ten pages of ten shows rows 61 to 70 and, being neither end, leaves all four links
    // black.
    QCOMPARE(labelText(&list, "labPage"), QStringLiteral("7/10"));
    QCOMPARE(shownRowNumbers(list), range(61, 70));
    QCOMPARE(linkColours(list), QStringLiteral("BBBB"));
    // Past the last page: the last one.
    typeInto(&list, "txtPage", QStringLiteral("99"));
    clickNamed(&list, "labGo");
    QCOMPARE(labelText(&list, "labPage"), QStringLiteral("10/10"));
    QCOMPARE(shownRowNumbers(list), range(91, 95));
    // The box is rewritten with the page actually shown, here the clamped last page.
    QCOMPARE(child<QLineEdit>(&list, "txtPage")->text(), QStringLiteral("10"));
    // Enter in the box goes too; letters cannot be typed.
    auto* box = child<QLineEdit>(&list, "txtPage");
    box->clear();
    QTest::keyClicks(box, QStringLiteral("x3"));
    // The box accepts only digits, so of "x3" only "3" is typed.
    QCOMPARE(box->text(), QStringLiteral("3"));
    // Return in the box jumps to the typed page just as labGo does.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(labelText(&list, "labPage"), QStringLiteral("3/10"));
    // An empty box goes nowhere.
    box->clear();
    clickNamed(&list, "labGo");
    QCOMPARE(labelText(&list, "labPage"), QStringLiteral("3/10"));
    // A render of zero rows brings the total and the counter back to their empty texts.
    list.RenderList(numbered(0, 3));
    QCOMPARE(labelText(&list, "labTotal"), QStringLiteral("共 0 条"));
    QCOMPARE(labelText(&list, "labPage"), QStringLiteral("0/0"));
}

// "kind" is the ColumnKind that columnKind() must detect for the column; "ascending" lists the row
// indexes in ascending order.
void TestPagedList::sortOrder_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("ascending"); // the rows in order
    QTest::newRow("numbers, not their text")
        << QStringList{"100", "9", "10", "000011"} << int(ColumnKind::Number) << QList<int>{1, 2, 3, 0};
    QTest::newRow("decimals and empty first")
        << QStringList{"2.5", "", "-1", "2.25"} << int(ColumnKind::Number) << QList<int>{1, 2, 3, 0};
    QTest::newRow("dates, not their text")
        << QStringList{"2024-3-5", "2023-12-31 23:59:59", "2024-03-04 08:00", "2024-03-05 00:00:01"}
        << int(ColumnKind::Date) << QList<int>{1, 2, 0, 3};
    // Dates written with 年, 月 and 日, and one written with slashes, are read as dates too.
    QTest::newRow("written dates") << QStringList{"2024年10月1日", "2024年9月30日", "2024/1/2"}
                                   << int(ColumnKind::Date) << QList<int>{2, 1, 0};
    // One cell that is no number makes the whole column Text; "10" then sorts before the words as
    // text.
    QTest::newRow("text when one is no number")
        << QStringList{"gamma", "10", "Alpha", "beta"} << int(ColumnKind::Text) << QList<int>{1, 2, 3, 0};
    // Equal cells keep their rendered order, so both "a" rows (1, 3) precede both "b" rows (0, 2).
    QTest::newRow("equal cells keep their order")
        << QStringList{"b", "a", "b", "a"} << int(ColumnKind::Text) << QList<int>{1, 3, 0, 2};
}

// Each row has an empty key and the cell under test in column 1.
void TestPagedList::sortOrder() {
    QFETCH(QStringList, cells);
    QFETCH(int, kind);
    QFETCH(QList<int>, ascending);
    std::vector<QStringList> rows;
    for (const QString& c : cells)
        rows.push_back({QString(), c});
    const WorkingList list = WorkingList::of(rows);
    QCOMPARE(int(columnKind(list, 1)), kind);
    const std::vector<qsizetype> up = sortedRows(list, 1, Qt::AscendingOrder);
    QCOMPARE(QList<int>(up.begin(), up.end()), ascending);
    // Turned round, equal cells still keep their order.
    const std::vector<qsizetype> down = sortedRows(list, 1, Qt::DescendingOrder);
    QList<QString> upCells, downCells;
    for (qsizetype r : up)
        upCells.prepend(cells.at(r));
    for (qsizetype r : down)
        downCells << cells.at(r);
    QCOMPARE(downCells, upCells);
}

// A click on a caption sorts all rows, not the page shown; again turns it
// round, "序号" brings back the order rendered. Links and ticks act on the
// rows as sorted, and a new render keeps the order.
void TestPagedList::captionClicksSortTheWholeList() {
    // Four cells per row; caption 0 is "序号", caption 1 "编号" for column 1, caption 2 "日期" for
    // column 2.
    PagedList list({4, QStringLiteral("[查看]"), QString(), true, QStringLiteral("序号 编号 日期 名称 操作")});
    QSignalSpy spy(&list, &PagedList::operation1);
    std::vector<QStringList> rows;
    for (int i = 0; i < 25; ++i) // numbers 250, 240, .. 10 and dates in January, days 1..25
        rows.push_back({QStringLiteral("K%1").arg(i), QString::number(250 - 10 * i),
                        QStringLiteral("2024-1-%1").arg(i + 1), QStringLiteral("n%1").arg(i)});
    // K25 has the smallest number and the earliest date, so it comes first in either ascending
    // sort.
    rows.push_back({QStringLiteral("K25"), QStringLiteral("9"), QStringLiteral("2023-12-31"), QStringLiteral("x")});
    list.RenderList(WorkingList::of(rows));
    // Reads one label array over the slots of the current page.
    const auto column = [&list](int array) {
        QStringList out;
        for (int i = 0; i < list.pageSize(); ++i)
            out << list.cellLabel(array, i)->text();
        return out;
    };
    QCOMPARE(column(2).first(), QStringLiteral("250"));
    // Sorting starts from page 2, so the "1/3" below shows that a sort goes back to page 1.
    clickNamed(&list, "labNext");

    // labHead(n) is the caption of data column n; the first click sorts ascending and adds "▲".
    clickNamed(&list, "labHead(1)");
    QCOMPARE(labelText(&list, "labHead(1)"), QStringLiteral("编号 ▲"));
    QCOMPARE(labelText(&list, "labPage"), QStringLiteral("1/3"));
    // Sorted as numbers, 9 comes before 10, and the whole list is sorted, not only the page shown.
    QCOMPARE(column(2), (QStringList{"9", "10", "20", "30", "40", "50", "60", "70", "80", "90"}));
    // Row numbers restart at 1, since they count positions in the sorted order.
    QCOMPARE(shownRowNumbers(list), range(1, 10));
    clickOn(list.opLabel(1, 0));
    // The signal carries position 0 in the sorted order, and list() is in that order too, so
    // key(0) is K25.
    QCOMPARE(spy.last().at(0).value<qsizetype>(), 0);
    QCOMPARE(list.list().key(0), QStringLiteral("K25"));
    clickOn(list.rowCheck(1));
    // Slot 1 in ascending order holds 10, which is K24.
    QCOMPARE(list.list().key(list.checkedRows().first()), QStringLiteral("K24"));

    clickNamed(&list, "labHead(1)");
    QCOMPARE(labelText(&list, "labHead(1)"), QStringLiteral("编号 ▼"));
    QCOMPARE(column(2).mid(0, 3), (QStringList{"250", "240", "230"}));
    clickNamed(&list, "labLast");
    // Descending, the last page of 26 rows holds six: 50 down to 9, then an empty slot.
    QCOMPARE(column(2).mid(0, 7), (QStringList{"50", "40", "30", "20", "10", "9", ""}));

    // Sorting by another column drops the arrow from the caption of column 1.
    clickNamed(&list, "labHead(2)");
    QCOMPARE(labelText(&list, "labHead(1)"), QStringLiteral("编号"));
    QCOMPARE(column(3).mid(0, 3), (QStringList{"2023-12-31", "2024-1-1", "2024-1-2"}));
    clickNamed(&list, "labNext");
    // After the date sort the order is K25, K0 ... K24, so page 2 begins with index 10, K9, on the
    // tenth day.
    QCOMPARE(column(3).first(), QStringLiteral("2024-1-10"));

    // A new render (a search, a refresh) keeps the order chosen.
    rows.push_back({QStringLiteral("K26"), QStringLiteral("1"), QStringLiteral("2023-01-01"), QStringLiteral("y")});
    // K26 has the earliest date, and the date sort still holds after the new render, so it is
    // first.
    list.RenderList(WorkingList::of(rows));
    QCOMPARE(list.list().key(0), QStringLiteral("K26"));
    QCOMPARE(labelText(&list, "labTotal"), QStringLiteral("共 27 条"));

    // A click on caption 0 ("序号") drops the sort: sortColumn() is -1 and key(0) is K0 again.
    clickNamed(&list, "labHead(0)");
    QCOMPARE(labelText(&list, "labHead(2)"), QStringLiteral("日期"));
    QCOMPARE(list.sortColumn(), -1);
    QCOMPARE(list.list().key(0), QStringLiteral("K0"));
    QCOMPARE(column(2).first(), QStringLiteral("250"));
}

QTEST_MAIN(TestPagedList)
#include "test_pagedlist.moc"
