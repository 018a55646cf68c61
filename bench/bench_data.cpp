#include "data/CsvProvider.h"
#include "data/DataSourceException.h"
#include "data/ExcelProvider.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace TarelBarcode;

namespace {

// Files come from the environment (scripts/bench makes them once, so the Python comparison reads
// the very same bytes); without it the CSV is written here and the workbook is skipped.
QString CsvPath()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path = qEnvironmentVariable("TAREL_BENCH_CSV");
    if (!path.isEmpty()) return path;
    dir = std::make_unique<QTemporaryDir>();
    path = dir->filePath(QStringLiteral("rows.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return path;
    QByteArray chunk;
    chunk += "id,name,city,sku,qty,price,lot,date,weight,note\n";
    for (int i = 0; i < 1000000; ++i) {
        chunk += QByteArray::number(i) + ",Producto " + QByteArray::number(i % 977) + ",Ciudad "
            + QByteArray::number(i % 31) + ",SKU-" + QByteArray::number(100000 + i) + "," + QByteArray::number(i % 50)
            + "," + QByteArray::number((i % 10000) / 100.0, 'f', 2) + ",L" + QByteArray::number(i % 400) + ",2026-12-"
            + QByteArray::number(10 + i % 18) + "," + QByteArray::number(i % 3000) + ",\"a, b\"\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

// Drops the file's pages from the system's cache, written ones too, without special rights;
// the share of its pages still cached afterwards (0 is a cold read, 1 where nothing could be
// dropped, as on a file system kept in memory).
double DropFromCache(const QByteArray& name)
{
    const int fd = open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    fdatasync(fd);  // pages still to be written stay cached
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    double cached = 1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        const size_t length = size_t(info.st_size);
        if (void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0); map != MAP_FAILED) {
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            std::vector<unsigned char> resident((length + page - 1) / page);
            if (mincore(map, length, resident.data()) == 0)
                cached = double(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }))
                    / double(resident.size());
            munmap(map, length);
        }
    }
    close(fd);
    return cached;
}

// Each iteration reads the way a user's first open does: in a fresh process (fork: its own empty
// heap, nothing read before) with the file's pages dropped from the system's cache first. The
// process's peak memory is reported against the file's size, and the share of the file that
// stayed cached (cached_share: 0 when every read was cold).
void Read(benchmark::State& state, Core::DataProviderKind kind, QString path, std::optional<QString> table)
{
    if (path.isEmpty() || !QFile::exists(path)) {
        state.SkipWithError("no input file (scripts/bench makes it)");
        return;
    }
    Data::DataReadRequest request;
    request.Binding.Provider = kind;
    Core::DataConnection connection;
    connection.FilePath = path;
    request.Binding.Connection = connection;
    request.Binding.Table = table;
    request.MaxRows = 2000000;
    const QByteArray name = QFile::encodeName(path);
    int64_t rows = 0, peak = 0;
    double cached = 0;
    const double fileSize = double(QFileInfo(path).size());
    for (auto _ : state) {
        state.PauseTiming();
        cached = std::max(cached, DropFromCache(name));
        int channel[2];
        if (pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        state.ResumeTiming();
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            Data::DataTableResult result;
            if (kind == Core::DataProviderKind::Csv)
                result = Data::CsvProvider().Read(request, {});
            else
                result = Data::ExcelProvider().Read(request, {});
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const int64_t figures[2] = {result.Rows.size(), int64_t(usage.ru_maxrss) * 1024};
            const bool written = write(channel[1], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
            _exit(written ? 0 : 1);  // what the user waits for ends with the table read
        }
        close(channel[1]);
        int64_t figures[2] = {-1, 0};
        const bool read =
            child > 0 && ::read(channel[0], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
        const int64_t count = figures[0];
        peak = std::max(peak, figures[1]);
        close(channel[0]);
        state.PauseTiming();  // the child's exit is not part of the read
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        state.ResumeTiming();
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the reading process failed");
            return;
        }
        rows = count;
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_mib"] = double(peak) / double(1 << 20);
    state.counters["peak_per_file"] = double(peak) / std::max(fileSize, 1.0);
    state.counters["cached_share"] = cached;
    state.SetItemsProcessed(state.iterations() * rows);
}

// One line of 512 MB with no break, under the budget of a machine of 8 GB: the time until it is
// refused as too large.
void RefuseOneLongLine(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no scratch file");
        return;
    }
    const QByteArray chunk(1 << 20, 'x');
    for (int i = 0; i < 512; ++i) file.write(chunk);
    file.close();
    Data::DataReadRequest request;
    Core::DataConnection connection;
    connection.FilePath = path;
    request.Binding.Connection = connection;
    for (auto _ : state) {
        try {
            Data::CsvProvider(qint64(2) << 30).Read(request, {});
            state.SkipWithError("the line was read");
            return;
        } catch (const Data::DataSourceException&) {}
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("data/csv/1M_rows_10_columns (target_ms_max=1000, target_peak_per_file_max=4)", Read,
                                 Core::DataProviderKind::Csv, CsvPath(), std::nullopt)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("data/xlsx/100k_rows_10_columns (target_ms_max=1000)", Read,
                                 Core::DataProviderKind::Excel, qEnvironmentVariable("TAREL_BENCH_XLSX"),
                                 QStringLiteral("Sheet"))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("data/csv/refuse_one_512mb_line", RefuseOneLongLine)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
