/*
 * A host entry that pairs a line edit with a drop-down of aliases. What is typed goes into the
 * draft's host. A change in the draft shows its host text again, and a change in the aliases
 * rebuilds the menu. Picking an alias sets the draft, shows the alias and calls `picked_`.
 */
#include "Burrowlight/Widgets/Editor/HostField.h"

#include "Burrowlight/Core/EmbeddedText.h"
#include "Burrowlight/Core/TunnelDraft.h"
#include "Burrowlight/Widgets/Editor/FieldText.h"
#include "Burrowlight/Widgets/Style/EditorLook.h"
#include "Burrowlight/Widgets/Style/Look.h"
#include "Burrowlight/Widgets/Style/Sizes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace burrowlight {

HostField::HostField(TunnelDraft& draft, HostAliases& aliases, std::function<void(const QString&)> picked,
                     QWidget* parent)
    : QWidget(parent), draft_(draft), aliases_(aliases), picked_(std::move(picked)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(sizes::scaled(4));
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(tr("name, address or alias"));
    edit_->setAccessibleName(tr("Host"));
    layout->addWidget(edit_, 1);
    // Each text the field reports is written straight into the draft's host.
    fieldText::bind(*edit_, [this](const QString& text) { draft_.setHost(text); });

    menuButton_ =
        &editorLook::iconButton(QStringLiteral("chevron.down"), tr("Hosts in ~/.ssh/config"), *this);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    // Removes the drop-down arrow Qt would draw beside the chevron icon.
    menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    menuButton_->setMenu(new QMenu(menuButton_));
    // As tall as the field beside it, so that the server field is as tall as the others in its row.
    menuButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    layout->addWidget(menuButton_);

    connect(&draft, &TunnelDraft::changed, this, &HostField::refresh);
    connect(&aliases, &HostAliases::aliasesChanged, this, &HostField::refreshMenu);
    setFocusProxy(edit_);
    // Run once after connecting, so the field and menu start from the current draft and aliases.
    refresh();
    refreshMenu();
}

void HostField::refresh() {
    fieldText::showUnlessTyping(*edit_, draft_.hostText());
}

void HostField::refreshMenu() {
    QMenu& menu = *menuButton_->menu();
    // Without clearing, each `aliasesChanged` would add the aliases again to the old actions.
    menu.clear();
    look::addSection(menu, tr("Hosts in ~/.ssh/config"));
    for (const QString& alias : aliases_.aliases()) {
        QAction* action = menu.addAction(look::menuText(shortened(alias)));
        // `alias` is captured by value, so each action keeps its own copy after the loop ends.
        connect(action, &QAction::triggered, this, [this, alias] {
            draft_.setHost(alias);
            fieldText::show(*edit_, alias);
            // `picked_` may be empty, so it is only called when set.
            if (picked_) {
                picked_(alias);
            }
        });
    }
    // With no aliases, the button is hidden rather than offering a menu with only its heading.
    menuButton_->setVisible(!aliases_.aliases().isEmpty());
}

} // namespace burrowlight
