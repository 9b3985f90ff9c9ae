#pragma once

#include <functional>

class QWidget;
namespace db {
class DataSet;
}
namespace ui {
class DBGrid;
}

/// How the consultations reach the windows they open on a candidate: the candidate window
/// (given a key, opened and shown modally) and the document merge dialog (given the grid in
/// which the operator selected candidates and the dataset behind it). The program sets them
/// where it registers its windows; a test sets its own. An empty opener leaves its button
/// disabled.
struct CandidateOpeners {
    std::function<void(QWidget* parent, int candidateKey)> openCandidate;
    std::function<void(QWidget* parent, ui::DBGrid& grid, db::DataSet& candidates)> openMerge;
};
