#pragma once

class QApplication;

namespace corvane {

class MainWindow;

// CORVANE_TEST_DRIVE=<file>: for the run of the real program under the sanitizers on
// a real display. The file lists input files, one per line; once the window is shown
// they go in as one drop of several files, Start Job is pressed when every input has
// been read, and the program ends when the job's output has been checked: exit code 0
// for "Job Completed!!" with a matching output, 1 otherwise (a message box once the
// files are in, or 5 minutes without an end, also give 1; start-up's notes are closed). Each step is printed.
// Without the variable nothing happens.
void driveFromScriptForTests(QApplication& app, MainWindow& window);

} // namespace corvane
