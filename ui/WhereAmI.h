// Where the user is in a file: the position label shows the working pane's
// caret line, its line count and how many lines are selected, and the window
// title names the file, with a leading "*" while a conversion is unsaved.
// Nothing here visits the lines: the label reads the caret, the count and the
// selection's ranges, so it costs the same for ten lines as for ten million.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class LinePane;
class QLabel;
class QWidget;

// "行 12,345 / 10,000,000　選択 100,000 行"; the caret line counted from 1, or
// "-" when the pane has no caret line.
QString PositionText(std::optional<std::int64_t> caretLine, std::int64_t lines,
                     std::uint64_t selected);

// "name.txt - Rowsmith" for the file at `path`, "*name.txt - Rowsmith" while
// `modified`; "Rowsmith" before any file.
QString WindowTitle(const QString& path, bool modified);

// Keeps `label` showing the position in `pane`, whose model and selection
// model are set already. A text too wide for the label at its own font size
// (numbers in the millions) is shown a pixel or more smaller until it fits.
class PositionLabel : public QObject {
    Q_OBJECT
public:
    PositionLabel(LinePane* pane, QLabel* label, QObject* parent);

private:
    void refresh();

    LinePane* pane_;
    QLabel* label_;
    int fontPixels_;
};
