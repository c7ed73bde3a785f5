#pragma once
// A chart of the statistics screen with its two operations, as buttons under
// it and in its context menu: copy the chart as an image to the clipboard,
// and save it as a PNG file (the file chosen through the save dialog).

#include "shell/Prompter.h"

#include <QChartView>
#include <QImage>
#include <QWidget>

namespace stats {

class ChartBox : public QWidget {
    Q_OBJECT
public:
    // The save dialog offers `fileName` with the date, e.g. "按月统计_2024-03-05.png".
    ChartBox(shell::Prompter& prompter, QString fileName, QWidget* parent = nullptr);

    QChart* chart() const { return m_view->chart(); }
    QChartView* view() const { return m_view; }
    // Puts a new chart in place of the shown one (the box owns it).
    void setChart(QChart* chart);
    // The chart as it is drawn, at the size it is shown (at least 640 x 400).
    QImage image() const;

    void copyImage();
    // Asks for the file and writes the image; says how it went.
    void saveImage();

private:
    shell::Prompter& m_prompter;
    QString m_fileName;
    QChartView* m_view = nullptr;
};

} // namespace stats
