// The command line's batch conversion, as a script meets it: `OvixViewer -oxscsv DIR -oxsdOUT`
// started as a process of its own on a folder of 70 traces of 24000 points, timed from the
// start to the end of the process. Beside it, in the same run and interleaved with it, the
// reference: reading every input file and writing an output file of its CSV file's size, in
// this process, one after the other. The figures to watch are the two medians and their
// ratio (at most 2, and the conversion under 100 ms on 8 cores). Then the conversion inside
// this process, for the files-per-second counter.
#include "BenchFigures.h"
#include "app/CsvConversion.h"
#include "support/WrittenTraces.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{

constexpr int fileCount = 70;
constexpr int pointsPerFile = 24000;
constexpr int rounds = 15;
constexpr double ratioLimit = 2.0;
constexpr double timeLimitMs = 100.0;

QString traceName(int i)
{
    return QStringLiteral("trace%1.sor").arg(i, 3, 10, QLatin1Char('0'));
}

/// Writes the traces; returns their paths.
QStringList writeTraces(const QString &folder)
{
    QStringList paths;
    for (int i = 0; i < fileCount; ++i) {
        paths << QDir(folder).filePath(traceName(i));
        WrittenTraces::write(paths.last(), WrittenTraces::file(pointsPerFile, unsigned(i)));
    }
    return paths;
}

/// An empty folder of this name inside root, made afresh (untimed).
QString freshFolder(const QString &root, const QString &name)
{
    QDir(QDir(root).filePath(name)).removeRecursively();
    QDir(root).mkpath(name);
    return QDir(root).filePath(name);
}

/// Milliseconds of processor time (user and system) in a resource usage.
double cpuMs(const rusage &usage)
{
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

/// Runs the program on the folder, standard error into errors; milliseconds, or -1 when the
/// program failed. cpu receives the processor time the program used, over all its threads.
double timedConversion(const QByteArray &program, const QString &input, const QString &output,
                       const QString &errors, double *cpu = nullptr)
{
    const QByteArray in = QFile::encodeName(input);
    const QByteArray out = "-oxsd" + QFile::encodeName(output);
    const QByteArray errorFile = QFile::encodeName(errors);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>("-oxscsv"),
                    const_cast<char *>(in.constData()), const_cast<char *>(out.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    int status = 0;
    rusage usage{};
    const bool ended = spawned == 0 && wait4(pid, &status, 0, &usage) == pid;
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (cpu)
        *cpu = cpuMs(usage);
    posix_spawn_file_actions_destroy(&actions);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1.0;
}

/// Reads every input and writes an output of the given size for each; milliseconds. cpu
/// receives the processor time it took.
double timedReference(const QStringList &inputs, const std::vector<qint64> &outputSizes,
                      const QString &output, double *cpu)
{
    const QByteArray filler(int(*std::max_element(outputSizes.begin(), outputSizes.end())), 'x');
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < inputs.size(); ++i) {
        QFile in(inputs.at(i));
        if (!in.open(QIODevice::ReadOnly) || in.readAll().isEmpty())
            return -1.0;
        QFile out(QDir(output).filePath(QStringLiteral("ref%1.csv").arg(i)));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(filler.constData(), outputSizes[size_t(i)]) != outputSizes[size_t(i)])
            return -1.0;
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    *cpu = cpuMs(after) - cpuMs(before);
    return ms;
}

/// The whole-process figure beside its reference; false when the conversion failed.
bool compareWithReference(const QString &root)
{
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationDirPath() + "/OvixViewer");
    const QString input = freshFolder(root, "in");
    const QStringList inputs = writeTraces(input);
    const QString errors = QDir(root).filePath("errors.txt");

    // One conversion first: the CSV sizes for the reference, and a check that it works.
    const QString firstOutput = freshFolder(root, "out");
    if (timedConversion(program, input, firstOutput, errors) < 0 || QFileInfo(errors).size() != 0) {
        std::fprintf(stderr, "the conversion failed or wrote to standard error (%s)\n", qPrintable(errors));
        return false;
    }
    std::vector<qint64> sizes;
    for (int i = 0; i < fileCount; ++i)
        sizes.push_back(
            QFileInfo(
                QDir(firstOutput).filePath(QStringLiteral("trace%1.csv").arg(i, 3, 10, QLatin1Char('0'))))
                .size());

    std::vector<double> conversion, reference, conversionCpu, referenceCpu;
    for (int round = 0; round < rounds; ++round) {
        double cpu = 0;
        reference.push_back(timedReference(inputs, sizes, freshFolder(root, "ref"), &cpu));
        referenceCpu.push_back(cpu);
        conversion.push_back(timedConversion(program, input, freshFolder(root, "out"), errors, &cpu));
        conversionCpu.push_back(cpu);
    }
    if (*std::min_element(conversion.begin(), conversion.end()) < 0 ||
        *std::min_element(reference.begin(), reference.end()) < 0)
        return false;
    const double converted = BenchFigures::median(conversion);
    const double referenced = BenchFigures::median(reference);
    const double ratio = converted / referenced;
    qint64 csvBytes = 0;
    for (const qint64 size : sizes)
        csvBytes += size;
    std::printf("csv conversion, %d files of %d points (%.1f MB of CSV), whole process, median of %d"
                " (load average %s):\n"
                "  conversion %.1f ms (fastest %.1f ms), reference %.1f ms (fastest %.1f ms), ratio %.2f\n"
                "  processor time: conversion %.1f ms over all its threads, reference %.1f ms\n"
                "  limits: ratio %.1f, conversion %.0f ms: %s\n",
                fileCount, pointsPerFile, double(csvBytes) / 1e6, rounds,
                BenchFigures::loadAverage().constData(), converted,
                *std::min_element(conversion.begin(), conversion.end()), referenced,
                *std::min_element(reference.begin(), reference.end()), ratio,
                BenchFigures::median(conversionCpu), BenchFigures::median(referenceCpu), ratioLimit,
                timeLimitMs, ratio <= ratioLimit && converted < timeLimitMs ? "met" : "NOT MET");
    std::fflush(stdout);
    return true;
}

void convertFolderInProcess(benchmark::State &state)
{
    QTemporaryDir dir;
    writeTraces(dir.path());
    CsvConversion::Options options;
    options.withHeader = state.range(0) != 0;
    for (auto _ : state) {
        const CsvConversion::Result result =
            CsvConversion::convertDirectory(QFile::encodeName(dir.path()), options);
        if (!result.ok() || result.written.size() != fileCount)
            state.SkipWithError("conversion failed");
    }
    state.counters["files/s"] =
        benchmark::Counter(double(fileCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(convertFolderInProcess)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); // as in the program
    QTemporaryDir root;
    if (!root.isValid() || !compareWithReference(root.path()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
