#pragma once

#include <QStackedWidget>
#include <QString>

class QLabel;
class QToolButton;
class RecordTableView;

// Pieces every list screen is made of: its app-bar buttons, its counted title and its body.
namespace ListParts {

// An icon button for the app bar, found by `name`.
QToolButton* appBarButton(const char* name, const char* icon, QWidget* parent);

// "Title (n)", or "Title (n/n)" when the count is shown twice.
QString countTitle(const QString& title, qsizetype count, bool twice = false);

} // namespace ListParts

// The body of a list screen: the list in its card, or the centred "no_record_found" text when
// there is nothing to show and nothing loading.
class RecordListBody : public QStackedWidget {
    Q_OBJECT
public:
    RecordListBody(RecordTableView* view, QWidget* parent = nullptr);

    void showEmpty(bool empty);
    bool showsEmpty() const;
    void retranslate();

private:
    QLabel* m_empty;
    QWidget* m_list;
};
