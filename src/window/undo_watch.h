// Tells when a text document's content changed by an undo or a redo, by whatever means the
// operator asked for it (keys, the box's context menu) or the program did.
#pragma once

#include <QObject>

class QTextDocument;

namespace kx {

class UndoWatch : public QObject {
    Q_OBJECT
public:
    explicit UndoWatch(QTextDocument *document);

signals:
    void undoneOrRedone();

private:
    void contentsChanged();

    QTextDocument *m_document;
    int m_undoSteps = 0;
    int m_redoSteps = 0;
    bool m_commandAdded = false; // a new edit since the last change
};

} // namespace kx
