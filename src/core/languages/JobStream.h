#pragma once

#include "core/languages/PrinterLanguage.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

namespace TarelBarcode::Core {

// A data-bound job compiled a slice of records at a time, each slice's bytes handed on before
// the next one is made, so that a job of a million records holds neither all its records nor
// all its output. The bytes and warnings are those JobCompiler::Compile gives for the whole job.
class JobStream {
public:
    // The job's records from the one at first on, at most max of them; fewer than max ends the
    // job. Each set of the job reads them again from the start.
    using RecordSource = std::function<std::vector<PrintRecord>(int64_t first, int32_t max)>;
    // The same written into records, which hold those of a slice done with: a source that writes
    // over them keeps their memory from slice to slice.
    using RecordFill = std::function<void(int64_t first, int32_t max, std::vector<PrintRecord>& records)>;
    // Takes one slice's bytes in order, with the labels they print (copies and cells counted);
    // what it throws ends the job and goes on to the caller.
    using Sink = std::function<void(const QByteArray& bytes, int64_t labels)>;
    // The same with where the labels end in those bytes, as JobCompiler::Compile gives them for
    // the slice, in the slice's own offsets; the clean-up after the last label is one end of none.
    using MarkedSink = std::function<void(const QByteArray& bytes, int64_t labels, const std::vector<LabelEnd>& ends)>;

    struct Result {
        std::vector<PrintWarning> Warnings;
        int64_t Records = 0;  // records printed (those with copies)
        // A slice had errors: it and what follows were not compiled or sent.
        bool Stopped = false;
    };

    static constexpr int32_t DefaultSlice = 2000;
    // A slice whose labels would take more bytes than this is cut between its records; a record
    // of more goes whole, as long as it fits the part's room.
    static constexpr int64_t SliceBytes = int64_t{32} << 20;

    // The job's own records are not read; records gives them. A label without a data source is
    // one slice. Sets repeat the whole stream; pages of several cells are cut between whole rows.
    static Result Compile(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                          const RecordSource& records, const Sink& sink, const CompileOptions& options = {},
                          int32_t sliceRecords = DefaultSlice);
    static Result Compile(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                          const RecordSource& records, const MarkedSink& sink, const CompileOptions& options = {},
                          int32_t sliceRecords = DefaultSlice);
    static Result Compile(const IPrinterLanguage& language, const LabelDocument& document, const PrintJob& job,
                          const RecordFill& records, const MarkedSink& sink, const CompileOptions& options = {},
                          int32_t sliceRecords = DefaultSlice);
};

}  // namespace TarelBarcode::Core
