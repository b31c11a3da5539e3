#include "undo_watch.h"

#include <QTextDocument>

namespace kx {

UndoWatch::UndoWatch(QTextDocument *document) : QObject(document), m_document(document) {
    m_undoSteps = document->availableUndoSteps();
    m_redoSteps = document->availableRedoSteps();
    connect(document, &QTextDocument::undoCommandAdded, this, [this] { m_commandAdded = true; });
    connect(document, &QTextDocument::contentsChanged, this, &UndoWatch::contentsChanged);
}

void UndoWatch::contentsChanged() {
    // Only an undo adds to the redo steps. A redo takes one off them and adds to the undo steps,
    // as a new edit does when it clears them, but a new edit announces itself first.
    const int undo = m_document->availableUndoSteps();
    const int redo = m_document->availableRedoSteps();
    const bool undone = redo > m_redoSteps;
    const bool redone = redo < m_redoSteps && undo > m_undoSteps && !m_commandAdded;
    m_undoSteps = undo;
    m_redoSteps = redo;
    m_commandAdded = false;
    if (undone || redone)
        emit undoneOrRedone();
}

} // namespace kx
