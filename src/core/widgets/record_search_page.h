#pragma once

#include <functional>

#include <QCoro/QCoroTask>
#include <QWidget>

class BusyIndicator;
class QLineEdit;
class QTimer;
class QToolButton;
class RecordModelBase;
class RecordTableView;

// A full search page laid over a list screen: back, the query and a clear button in its bar,
// and the list's own rows below in the narrow layout. Every change of the query runs the
// list's load with it (a spinner while it runs); the rows follow the list's model, so they are
// never older than what the store holds. A chosen row is reported; the page stays open under
// any screen opened from it.
//
// A list screen opens it with openOver and keeps it in a QPointer; it goes away on its own:
//
//     if (m_searchPage)
//         return;
//     m_searchPage = RecordSearchPage::openOver(this, m_model, search);
//     connect(m_searchPage, &RecordSearchPage::rowChosen, this, &XListScreen::editIfAllowed);
class RecordSearchPage : public QWidget {
    Q_OBJECT
public:
    using Search = std::function<QCoro::Task<void>(QString)>;

    RecordSearchPage(RecordModelBase* model, Search search, QWidget* parent);

    // Lays a page over the whole of `list`, following its size, with the query field focused;
    // the page deletes itself when it is closed.
    static RecordSearchPage* openOver(QWidget* list, RecordModelBase* model, Search search);

    QLineEdit* queryField() const { return m_query; }
    // Searches only once the query has not changed for `msecs` (Enter searches at once);
    // 0, the default, searches on every change.
    void setSettleTime(int msecs);
    RecordTableView* results() const { return m_results; }
    void retranslate();

signals:
    void closed();
    void rowChosen(int row);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> run(QString query);

    Search m_search;
    QTimer* m_settle;
    QToolButton* m_back;
    QLineEdit* m_query;
    QToolButton* m_clear;
    BusyIndicator* m_busy;
    RecordTableView* m_results;
    int m_running = 0;
};
