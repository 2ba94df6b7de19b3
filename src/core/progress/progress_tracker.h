#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace corvane {

// The progress token of a line: its last white-space separated word with every
// "(" and ")" removed, cut before its first "/". nullopt for a line without a word.
std::optional<QString> progressToken(const QString& line);

// What one line of output changes in a progress window.
struct ProgressUpdate {
    std::optional<QString> stepLabel;
    std::optional<int> percent;
};

// Counts stages ("00" tokens) and turns each line into label and bar updates.
class ProgressTracker {
  public:
    // stageWeights: what each stage costs (see overallFraction); empty counts them alike.
    explicit ProgressTracker(int totalSegments, std::vector<double> stageWeights = {});
    QString initialStepLabel() const; // "Step 0 out of T"
    ProgressUpdate onLine(const QString& line);
    int stagesSeen() const { return updated_; }
    int totalSegments() const { return total_; }
    // The share of the whole mux done so far, 0 to 1, each stage by its weight. It never
    // goes back, whatever a tool's lines say.
    double fraction() const { return reached_; }

  private:
    int total_;
    std::vector<double> weights_;
    int updated_ = 0;
    int stagePercent_ = 0;
    double reached_ = 0.0;
};

} // namespace corvane
