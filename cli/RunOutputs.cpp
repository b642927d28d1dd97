/*
 * Opens the files a run writes and hands them to the run. Both go through open, which gives
 * open_output the inputs and every output opened earlier; ask then points the runner's options at
 * the files held here, so this object must outlive the run.
 */
#include <pitstop/cli/RunOutputs.h>

#include <pitstop/cli/CommandLine.h>
#include <pitstop/inspector/RunReport.h>

namespace pitstop {

std::optional<OutputFile> RunOutputs::open(const CLI::App& app, const std::string& option, const std::string& path,
    std::ostream& err)
{
    auto file = open_output(app, option, path, inputs_, err);
    // Only a path that did open joins the list, so a later output is checked against it as well.
    if (file)
        inputs_.push_back(path);
    return file;
}

bool RunOutputs::open_trace(const CLI::App& app, const std::string& option, const std::string& path, std::ostream& err)
{
    trace_ = open(app, option, path, err);
    return trace_.has_value();
}

bool RunOutputs::open_report(const CLI::App& app, const std::string& option, const std::string& path, std::ostream& err)
{
    report_ = open(app, option, path, err);
    return report_.has_value();
}

void RunOutputs::ask(RunnerOptions& options)
{
    if (trace_)
        options.trace = &*trace_;
    if (!report_)
        return;
    options.report = &*report_;
    // The callback captures this. Setting report_begun_ here, not when the file is opened, lets
    // report_written tell apart a run that never began its report.
    options.start_report = [this](Simulation& sim, OutputFile& file, std::string_view title) -> std::unique_ptr<RunFollower> {
        report_begun_ = true;
        return std::make_unique<RunReportWriter>(sim, file, title);
    };
}

bool RunOutputs::ask_given(const CLI::App& app, const std::string& trace, const std::string& report,
    RunnerOptions& options, std::ostream& err)
{
    if (app.count("--trace") && !open_trace(app, "--trace", trace, err))
        return false;
    if (app.count("--report") && !open_report(app, "--report", report, err))
        return false;
    ask(options);
    return true;
}

}
