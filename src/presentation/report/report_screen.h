#pragma once

#include "core/widgets/record_list.h"
#include "core/widgets/screen.h"

class CurrentContext;

// One entry of the report menu.
struct ReportMenuEntry {
    QString route;
    const char* key;
    QString icon;
};

// The report menu: one row per report, each opening its screen. The ingredient stock report is
// offered only to stores that work with ingredients (restaurants and coffee shops).
class ReportScreen : public Screen {
    Q_OBJECT
public:
    explicit ReportScreen(QWidget* parent = nullptr);

    // The entries for a store that does or does not work with ingredients.
    static std::vector<ReportMenuEntry> entries(bool withIngredients);

protected:
    void retranslate() override;

private:
    CurrentContext& m_context;
    RecordTableModel<ReportMenuEntry>* m_model;
    RecordTableView* m_list;
};
