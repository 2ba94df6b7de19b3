#pragma once

#include <QList>
#include <QPointer>
#include <QProcess>

#include "platform/process_tree.h"

namespace corvane {

// The running jobs of this program instance, mux jobs and debug terminals alike. At
// exit and at reset the program ends exactly these (each with its process tree),
// never other instances of the program.
class JobRegistry {
  public:
    void add(QProcess* process);
    void remove(QProcess* process);
    int runningCount() const;
    // Ends every registered process tree and waits until they have ended: each gets
    // the usual grace to clean up before it is forced.
    void endAll();
    // The one place this program's process trees are ended, registered or not.
    ProcessTrees& processTrees() { return trees_; }

  private:
    QList<QPointer<QProcess>> processes_;
    ProcessTrees trees_;
};

} // namespace corvane
