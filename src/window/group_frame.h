// A group box drawn band by band. Qt's raster painter hands a fill of about a hundred lines or
// more from a picture to its thread pool in slices and waits for them; the style draws a group
// box's frame by stretching a small picture over it, so the first paint of the window's two
// tall frames started the pool's threads (five here) and waited on them. Drawn through clips
// of a few dozen lines at a time the same pixels come out on the GUI thread alone.
#pragma once

#include <QGroupBox>

namespace kx {

class GroupFrame : public QGroupBox {
public:
    explicit GroupFrame(const QString &title, QWidget *parent = nullptr);

    // Lines per band: under the count of lines at which the painter starts splitting a fill.
    static constexpr int BandLines = 64;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kx
