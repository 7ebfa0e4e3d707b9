#include "editor/MyComboBox.h"

#include "shared/ZanConstants.h"

#include <utility>

MyComboBox::MyComboBox (ZanOrvoAudioProcessor& processor)
    : nativeDialogs (std::make_unique<NativePresetDialogs> (*this)), systemTrash (std::make_unique<SystemTrash>()),
      model (processor, *nativeDialogs, *systemTrash)
{
    setUp();
}

MyComboBox::MyComboBox (ZanOrvoAudioProcessor& processor, PresetDialogs& dialogs, PresetTrash& trash)
    : model (processor, dialogs, trash)
{
    setUp();
}

MyComboBox::~MyComboBox()
{
    closePopup();
}

void MyComboBox::setUp()
{
    // Keys would move the box's own selection, which loads nothing.
    setWantsKeyboardFocus (false);
    model.onChange = [this] (bool menuRebuilt) { show (menuRebuilt); };
    show (true);
}

void MyComboBox::show (bool menuRebuilt)
{
    if (menuRebuilt)
    {
        getRootMenu()->clear();
        model.getMenu().addTo (*getRootMenu(), model.createOptionsMenu());
    }

    // The text goes straight into the box's label: the box's setText would select the first entry of that
    // name, which can be another folder's preset or stand for a file opened from elsewhere.
    setSelectedId (PRESET_NONE_ID, juce::dontSendNotification);

    if (auto* text = textLabel())
        text->setText (model.getShown().text, juce::dontSendNotification);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void MyComboBox::showPopup()
{
    auto* text = textLabel();

    if (model.isDialogOpen() || text == nullptr)
    {
        hidePopup(); // a click has already marked the menu as active
        return;
    }

    const int shownId = model.getShown().id;
    auto menu = *getRootMenu();

    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (auto& item = items.getItem(); item.itemID > PRESET_NONE_ID)
            item.isTicked = item.itemID == shownId;

    auto& look = getLookAndFeel();
    menu.setLookAndFeel (&look);
    popupOpen = true;
    menu.showMenuAsync (look.getOptionsForComboBoxPopupMenu (*this, *text).withItemThatMustBeVisible (shownId),
                        [safeBox = juce::Component::SafePointer<MyComboBox> (this)] (int result)
                        {
                            auto* box = safeBox.getComponent();

                            if (box == nullptr)
                                return;

                            box->popupOpen = false;
                            box->hidePopup();

                            // 0 is a dismissed menu. An "Options" item answers with an id outside the menu,
                            // which loads nothing and shows the entry again while its action runs.
                            if (result != PRESET_NONE_ID)
                                box->model.loadEntry (result);
                        });
}

void MyComboBox::closePopup()
{
    // The framework can only close every open menu at once; the box's own hidePopup does the same.
    if (std::exchange (popupOpen, false))
    {
        juce::PopupMenu::dismissAllActiveMenus();
        repaint();
    }

    hidePopup();
}

juce::Label* MyComboBox::textLabel() const
{
    // The framework keeps the box's text label private; it is the box's one child.
    for (auto* child : getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
            return text;

    return nullptr;
}
