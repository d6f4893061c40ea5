// quorvella-window-bench FILE PATTERN [RUNS]: the time from starting a search in
// the real window (offscreen) to its results being painted, beside the core
// search of the same file and word; medians in milliseconds.
#include "listmodel.h"
#include "main.h"
#include "searchfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvella");
    if (argc < 3) {
        std::fprintf(stderr, "usage: quorvella-window-bench FILE PATTERN [RUNS]\n");
        return 2;
    }
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString pattern = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;

    // The window takes dict.txt from the folder it starts in.
    QTemporaryDir dir;
    QFile::link(file, dir.filePath("dict.txt"));
    QDir::setCurrent(dir.path());
    new TForm1;
    Form1->show();
    QCoreApplication::processEvents();

    const quorvella::TextCollator collator;
    std::vector<double> window, core;
    qsizetype shown = 0, found = 0;
    for (int i = 0; i < runs; ++i) {
        Form1->Edit1->setText(pattern);
        QElapsedTimer t;
        t.start();
        Form1->GoClick();
        Form1->ListBox1->viewport()->repaint();
        window.push_back(t.nsecsElapsed() / 1e6);
        shown = Form1->listModel()->rowCount();

        t.restart();
        found = quorvella::searchWordList(file, pattern, collator).size();
        core.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%s %s: results %lld (window) %lld (core); core %.1f ms, window %.1f ms, ratio %.2f\n", argv[1], argv[2],
                static_cast<long long>(shown), static_cast<long long>(found), median(core), median(window),
                median(window) / median(core));
    delete Form1;
    return shown == found ? 0 : 1;
}
