// A hand-made xlsx package for the reader tests. Kept apart from the test
// classes: moc does not read raw string literals holding quotes.

#include "SheetTestSupport.h"

#include <QPair>

namespace sheettest {

namespace {

// [Content_Types].xml of a package whose parts are the workbook, its sheets
// and the parts named, by their content type's last word ("styles").
QByteArray contentTypes(int sheets, const QList<QByteArray>& parts) {
    // The prefix shared by these content types; a part's last word completes it, so "styles" gives
    // "…spreadsheetml.styles+xml" for /xl/styles.xml.
    const QByteArray type = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType=")"
                     + type + "sheet.main+xml\"/>\n";
    // One override per sheet, numbered from 1: sheets = 2 gives sheet1.xml and sheet2.xml.
    for (int i = 1; i <= sheets; ++i)
        xml += "<Override PartName=\"/xl/worksheets/sheet" + QByteArray::number(i) + ".xml\" ContentType=\"" + type
               + "worksheet+xml\"/>\n";
    // A part's name serves both as its file name under xl/ and as its type's last word, so only
    // parts whose file and type share one name fit here.
    for (const QByteArray& part : parts)
        xml += "<Override PartName=\"/xl/" + part + ".xml\" ContentType=\"" + type + part + "+xml\"/>\n";
    return xml + "</Types>";
}

// xl/_rels/workbook.xml.rels with relationships rId1, rId2, ... in this order,
// each a type's last word ("worksheet") and a target.
QByteArray workbookRels(const QList<QPair<QByteArray, QByteArray>>& rels) {
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
)";
    // Ids are counted from 1 in list order; valuePackage lists the worksheet first, so it gets
    // rId1, the id its workbook's sheet refers to.
    int id = 0;
    for (const auto& [type, target] : rels)
        xml += "<Relationship Id=\"rId" + QByteArray::number(++id)
               + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type
               + "\" Target=\"" + target + "\"/>\n";
    return xml + "</Relationships>";
}

// The package's root relationship pointing at xl/workbook.xml, shared by both packages.
const QByteArray kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

} // namespace

// A minimal xlsx package written the way Excel writes one, with the page set-up
// forms libxlsxwriter never produces (quoted sheet names in defined names, print
// titles with columns, whole-column print areas, alignment with wrapText).
QByteArray excelStylePackage() {
    // The second sheet's name has a space and an apostrophe, so its defined names quote it and
    // double the apostrophe. localSheetId counts sheets from 0, so 1 is that sheet. Its print
    // titles hold column A and rows 2 to 3.
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="封面" sheetId="1" r:id="rId1"/><sheet name="专家 名单's" sheetId="2" r:id="rId2"/></sheets>
<definedNames>
<definedName name="_xlnm.Print_Area" localSheetId="1">'专家 名单''s'!$A:$C</definedName>
<definedName name="_xlnm.Print_Titles" localSheetId="1">'专家 名单''s'!$A:$A,'专家 名单''s'!$2:$3</definedName>
<definedName name="_xlnm.Print_Area" localSheetId="0">封面!$B$2:$D$4</definedName>
</definedNames>
</workbook>)";
    // The relationships are listed out of id order (rId2 before rId1), so a reader must match
    // sheets by Id and not by position.
    const QByteArray wbRels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>)";
    // cellXfs index 1 is text format 49 with the bold font, a thin border and centred wrapped
    // alignment. Index 2 uses custom format 176 ("0.0") with a border, and index 3 has only the
    // border.
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="176" formatCode="0.0"/></numFmts>
<fonts count="2"><font><sz val="11"/><name val="宋体"/></font><font><b/><sz val="16"/><name val="黑体"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left style="thin"><color indexed="64"/></left><right style="thin"><color indexed="64"/></right><top style="thin"><color indexed="64"/></top><bottom style="thin"><color indexed="64"/></bottom><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="4">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="49" fontId="1" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyFont="1" applyBorder="1" applyAlignment="1"><alignment horizontal="center" vertical="center" wrapText="1"/></xf>
<xf numFmtId="176" fontId="0" fillId="0" borderId="1" xfId="0" applyNumberFormat="1" applyBorder="1"/>
<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1"/>
</cellXfs>
</styleSheet>)";
    // The third string is rich text split over two runs, so a reader must join the runs to get the
    // whole string.
    const QByteArray strings =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3"><si><t>标题</t></si><si><t>姓名</t></si><si><r><t>富</t></r><r><rPr><b/></rPr><t>文本</t></r></si></sst>)";
    // The cover sheet has a single shared-string cell at B2, inside the B2:D4 print area named for
    // sheet 0.
    const QByteArray sheet1 =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<dimension ref="B2:D4"/><sheetData><row r="2"><c r="B2" t="s"><v>0</v></c></row></sheetData>
<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>
</worksheet>)";
    // The header row is 30 high and merged across A1:C1; row 2 holds strings 1 and 2 and the
    // number 1.25 in the "0.0" style. Row 6 holds only an empty styled cell, with rows 3 to 5
    // absent. The header and footer codes are escaped as &amp;.
    const QByteArray sheet2 =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>
<dimension ref="A1:C6"/>
<sheetFormatPr defaultRowHeight="14.25"/>
<cols><col min="1" max="1" width="5.625" customWidth="1"/><col min="2" max="3" width="12.625" customWidth="1"/></cols>
<sheetData>
<row r="1" ht="30" customHeight="1"><c r="A1" s="1" t="s"><v>0</v></c><c r="B1" s="1"/><c r="C1" s="1"/></row>
<row r="2"><c r="A2" s="1" t="s"><v>1</v></c><c r="B2" s="1" t="s"><v>2</v></c><c r="C2" s="2"><v>1.25</v></c></row>
<row r="6"><c r="C6" s="3"/></row>
</sheetData>
<mergeCells count="1"><mergeCell ref="A1:C1"/></mergeCells>
<printOptions horizontalCentered="1"/>
<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.25" footer="0.25"/>
<pageSetup paperSize="9" orientation="landscape" fitToHeight="0"/>
<headerFooter><oddHeader>&amp;C&amp;"宋体,加粗"&amp;14专家名单</oddHeader><oddFooter>&amp;C第 &amp;P 页</oddFooter></headerFooter>
</worksheet>)";
    // The content types list two worksheets plus the styles and shared-strings parts, which
    // matches the files zipped below.
    return makeZip({{QStringLiteral("[Content_Types].xml"), contentTypes(2, {"styles", "sharedStrings"})},
                    {QStringLiteral("_rels/.rels"), kRootRels},
                    {QStringLiteral("xl/workbook.xml"), workbook},
                    {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
                    {QStringLiteral("xl/styles.xml"), styles},
                    {QStringLiteral("xl/sharedStrings.xml"), strings},
                    {QStringLiteral("xl/worksheets/sheet1.xml"), sheet1},
                    {QStringLiteral("xl/worksheets/sheet2.xml"), sheet2}});
}

// A one-sheet package with no styles part; the caller gives the raw <si> items and <row> elements,
// and any extra entries are zipped after the standard ones.
QByteArray valuePackage(const QByteArray& sharedStrings, const QByteArray& sheetData, const QList<ZipEntry>& extra) {
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="导入" sheetId="1" r:id="rId1"/></sheets>
</workbook>)";
    const QByteArray wbRels =
        workbookRels({{"worksheet", "worksheets/sheet1.xml"}, {"sharedStrings", "sharedStrings.xml"}});
    const QByteArray strings = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                               + sharedStrings + "</sst>";
    const QByteArray sheet =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheetData>)"
        + sheetData + "</sheetData></worksheet>";
    QList<ZipEntry> entries{{QStringLiteral("[Content_Types].xml"), contentTypes(1, {"sharedStrings"})},
                            {QStringLiteral("_rels/.rels"), kRootRels},
                            {QStringLiteral("xl/workbook.xml"), workbook},
                            {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
                            {QStringLiteral("xl/sharedStrings.xml"), strings},
                            {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}};
    return makeZip(entries + extra);
}

} // namespace sheettest
