#pragma once

#include <vector>

#include <QAbstractButton>
#include <QString>

#include "core/widgets/screen.h"

class LanguageStore;
class RoundedButtonWidget;
class ThemeStore;
class QLabel;

// One row of the language list: the flag, then the language's own name.
class LanguageRow : public QAbstractButton {
    Q_OBJECT
public:
    LanguageRow(const QString& code, const QString& name, QWidget* parent = nullptr);

    const QString& code() const { return m_code; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The colour of the name: blue when selected, else the theme's text colour.
    QColor titleColor() const;
    void setDarkMode(bool dark);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_code;
    // The flag at the pixel ratio it was last drawn at.
    QPixmap m_flag;
    bool m_selected = false;
    bool m_dark = false;
};

// The first screen of a new terminal: choose the interface language, then sign in.
class ChooseLanguageScreen : public Screen {
    Q_OBJECT
public:
    explicit ChooseLanguageScreen(QWidget* parent = nullptr);

    // The flag asset of a language code.
    static QString flagAsset(const QString& code);

protected:
    void retranslate() override;

private:
    void select(const QString& code);
    void proceed();
    void refreshRows();

    ThemeStore& m_themeStore;
    LanguageStore& m_languageStore;
    QString m_selected;
    QLabel* m_title;
    std::vector<LanguageRow*> m_rows;
    RoundedButtonWidget* m_continue;
};
