/*
 * Shows the parameter search prompt and keeps its last text in globals that the caller reads after
 * the dialog ends. Each show puts SearchHistory back into the editable box and selects it. The
 * Search button or Enter in the box stores the box text in SearchHistory, sets SearchRequested and
 * accepts, while Close clears SearchRequested and rejects.
 */
#include "SeachIt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Written only by a search, so closing the prompt keeps the previous text for the next show.
QString SearchHistory;
bool SearchRequested = false;
TSearchIt *SearchIt = nullptr;

TSearchIt::TSearchIt(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Parameter Search"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Search for:"), this));
    SearchBox = new QComboBox(this);
    SearchBox->setEditable(true);
    // Typed text is never added to the keyword list.
    SearchBox->setInsertPolicy(QComboBox::NoInsert);
    SearchBox->setMinimumWidth(240);
    SearchBox->setToolTip(QStringLiteral("Enter text then press enter or search button"));
    QStringList keywords = {"%",         "Acceleration", "Pulsestop", "Bias",     "Control", "Deceleration",
                            "Detection", "Display",      "Fault",     "Frequency", "Gain",    "Hz",
                            "Input",     "Language",     "Limit",     "Mode",     "Motor",   "Offset",
                            "Output",    "PID",          "Preset",    "Reference", "Run",     "Torque",
                            "Trip",      "V/f"};
    keywords.sort(Qt::CaseInsensitive); // the list is a sorted one
    SearchBox->addItems(keywords);
    row->addWidget(SearchBox, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Search = new QPushButton(QStringLiteral("&Search"), this);
    Search->setDefault(true);
    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setToolTip(QStringLiteral("Close window"));
    buttons->addWidget(Search);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(Search, &QPushButton::clicked, this, &TSearchIt::SearchClick);
    connect(CloseButton, &QPushButton::clicked, this, &TSearchIt::CloseClick);
    // Enter in the box searches.
    connect(SearchBox->lineEdit(), &QLineEdit::returnPressed, this, &TSearchIt::SearchClick);
}

void TSearchIt::showEvent(QShowEvent *event)
{
    // Reset at every show, so leaving by Escape or the window's close button, which only reject,
    // reads as no search.
    SearchRequested = false;
    SearchBox->setEditText(SearchHistory);
    // Selected so that typing replaces the last search.
    SearchBox->lineEdit()->selectAll();
    QDialog::showEvent(event);
}

void TSearchIt::SearchClick()
{
    SearchHistory = SearchBox->currentText();
    SearchRequested = true;
    accept();
}

void TSearchIt::CloseClick()
{
    SearchRequested = false;
    reject();
}
