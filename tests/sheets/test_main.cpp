// Runs every test class of the sheets library in one executable.

#include "SheetTestSupport.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {sheettest::runCellRefTests, sheettest::runWorkbookTests, sheettest::runXlsxTests,
                     sheettest::runRendererTests, sheettest::runValueReaderTests, sheettest::runXlsxPartsTests})
        failures += run(argc, argv) != 0 ? 1 : 0;
    return failures == 0 ? 0 : 1;
}
