// quorvella-window-bench FILE PATTERN [RUNS]: the time from starting a search in
// the real window (offscreen) to its results being painted, beside the core
// search of the same file and word; medians in milliseconds.
//
// quorvella-window-bench --live FILE PATTERN: one search in the window, from
// Go to the list laid out and painted: its time, the process's peak memory,
// and the longest time the window went without handling its events (a 1 ms
// timer on the window thread marks every turn), overall and from the moment
// the list takes the results.
//
// Either way the first line names the processor the figures come from.
#include "listmodel.h"
#include "main.h"
#include "searchfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// The processor as the kernel reports it: vendor, model name, family and
// model, and the vector extensions that change the search's speed.
QString processor()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("unknown");
    QMap<QString, QString> fields;
    QTextStream in(&file);
    // The first processor's block: the rest repeat it.
    for (QString line; in.readLineInto(&line) && !line.trimmed().isEmpty();) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    const QStringList flags = fields.value(QStringLiteral("flags")).split(u' ');
    QStringList vectors;
    for (const char *flag : {"avx2", "avx512f", "avx512bw", "avx512vbmi"}) {
        if (flags.contains(QLatin1String(flag)))
            vectors << QString::fromLatin1(flag);
    }
    const int family = fields.value(QStringLiteral("cpu family")).toInt();
    const int model = fields.value(QStringLiteral("model")).toInt();
    return QStringLiteral("%1, %2, family %3 (0x%4) model %5 (0x%6), %7; %8 threads")
        .arg(fields.value(QStringLiteral("vendor_id")), fields.value(QStringLiteral("model name")))
        .arg(family)
        .arg(family, 0, 16)
        .arg(model)
        .arg(model, 0, 16)
        .arg(vectors.isEmpty() ? QStringLiteral("no AVX2") : vectors.join(u' '))
        .arg(QThread::idealThreadCount());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The list is laid out to its last row once its scroll range covers every row.
bool laidOut(const QListView *view, int rows)
{
    if (rows == 0)
        return true;
    const int rowHeight = std::max(1, view->sizeHintForRow(0));
    const int perPage = view->viewport()->height() / rowHeight;
    return view->verticalScrollBar()->maximum() >= rows - perPage - 1;
}

// The window takes dict.txt from the folder it starts in: a link to the file
// in a fresh folder, which lives as long as `dir`.
void openWindowOn(const QString &file, QTemporaryDir &dir)
{
    QFile::link(file, dir.filePath("dict.txt"));
    QDir::setCurrent(dir.path());
    new TForm1;
    Form1->show();
    QCoreApplication::processEvents();
}

int live(const QString &file, const QString &pattern)
{
    QTemporaryDir dir;
    openWindowOn(file, dir);
    Form1->Edit1->setText(pattern);

    QElapsedTimer clock;
    qint64 lastTurn = 0;
    long turns = 0;
    // Every gap with the time it ended, to tell which stage held the window.
    std::vector<std::pair<qint64, qint64>> gaps;
    QTimer turn;
    turn.setTimerType(Qt::PreciseTimer);
    turn.setInterval(1);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.emplace_back(now - lastTurn, now);
        lastTurn = now;
        ++turns;
    });
    // When the list took the results: gaps ending later belong to the
    // hand-over and the layout rather than to the search.
    qint64 handedOver = 0;
    QObject::connect(Form1->listModel(), &QAbstractItemModel::modelReset, [&] { handedOver = clock.nsecsElapsed(); });
    clock.start();
    turn.start();
    Form1->GoClick();
    const qint64 searched = clock.nsecsElapsed();
    const int rows = Form1->listModel()->rowCount();
    while (!laidOut(Form1->ListBox1, rows))
        QCoreApplication::processEvents();
    Form1->ListBox1->viewport()->repaint();
    const qint64 shown = clock.nsecsElapsed();
    gaps.emplace_back(shown - lastTurn, shown);
    turn.stop();
    qint64 afterHandOver = 0;
    for (const auto &[gap, end] : gaps) {
        if (end > handedOver)
            afterHandOver = std::max(afterHandOver, gap);
    }
    std::sort(gaps.rbegin(), gaps.rend());
    QByteArray worst;
    for (size_t i = 0; i < std::min<size_t>(5, gaps.size()); ++i) {
        worst += (i ? ", " : "") + QByteArray::number(gaps[i].first / 1e6, 'f', 1) + " ms to "
            + QByteArray::number(gaps[i].second / 1e6, 'f', 0) + " ms";
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s %s (window, live): results %d; search %.0f ms, shown %.0f ms; peak RSS %.0f MB; "
                "longest gap %.1f ms over %ld turns, %.1f ms from the hand-over on (longest, with when they "
                "ended: %s)\n",
                qPrintable(file), qPrintable(pattern), rows, searched / 1e6, shown / 1e6, usage.ru_maxrss / 1024.0,
                gaps.front().first / 1e6, turns, afterHandOver / 1e6, worst.constData());
    delete Form1;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvella");
    if (argc == 4 && std::strcmp(argv[1], "--live") == 0) {
        std::printf("processor: %s\n", qPrintable(processor()));
        return live(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(), QString::fromLocal8Bit(argv[3]));
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: quorvella-window-bench FILE PATTERN [RUNS] | --live FILE PATTERN\n");
        return 2;
    }
    std::printf("processor: %s\n", qPrintable(processor()));
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString pattern = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::atoi(argv[3]) : 15;

    QTemporaryDir dir;
    openWindowOn(file, dir);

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
    std::printf("%s %s: results %lld (window) %lld (core); core %.1f ms, window %.1f ms, ratio %.2f\n", argv[1],
                argv[2], static_cast<long long>(shown), static_cast<long long>(found), median(core), median(window),
                median(window) / median(core));
    delete Form1;
    return shown == found ? 0 : 1;
}
