<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AddFilterDialog</name>
    <message>
        <source>Add filter.txt</source>
        <translation>Filter hinzufügen</translation>
    </message>
    <message>
        <source>Filter settings.txt</source>
        <translation>Filtereinstellungen</translation>
    </message>
    <message>
        <source>Filter by ident number.txt</source>
        <translation>Nach Identnummer filtern</translation>
    </message>
    <message>
        <source>Filter by name.txt</source>
        <translation>Nach Name filtern</translation>
    </message>
    <message>
        <source>Extended Options.txt</source>
        <translation>Erweiterte Optionen</translation>
    </message>
    <message>
        <source>Filter by query.txt</source>
        <translation>Nach Abfrage filtern</translation>
    </message>
    <message>
        <source>Show filter results.txt</source>
        <translation>Filterergebnisse anzeigen</translation>
    </message>
    <message>
        <source>Ok.txt</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel.txt</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Invalid query.txt</source>
        <translation>Ungültige Abfrage</translation>
    </message>
    <message>
        <source>The query cannot be run, so the filter cannot be saved..txt</source>
        <translation>Die Abfrage lässt sich nicht ausführen, daher kann der Filter nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Edit filter.txt</source>
        <translation>Filter bearbeiten</translation>
    </message>
    <message>
        <source>Looking for the elements of the filter....txt</source>
        <translation>Die Elemente des Filters werden gesucht...</translation>
    </message>
    <message>
        <source>and additional criteria.txt</source>
        <translation>und weitere Kriterien</translation>
    </message>
    <message>
        <source>No fixture matches..txt</source>
        <translation>Keine Vorrichtung passt.</translation>
    </message>
    <message>
        <source>Changes a filter of group &quot;%1&quot;..txt</source>
        <translation>Ändert einen Filter der Gruppe &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Adds the filter to group &quot;%1&quot;..txt</source>
        <translation>Fügt den Filter der Gruppe &quot;%1&quot; hinzu.</translation>
    </message>
    <message>
        <source>Enter the ident number to filter by..tooltip</source>
        <translation>Geben Sie die Identnummer ein, nach der gefiltert wird.</translation>
    </message>
    <message>
        <source>Enter the name to filter by..tooltip</source>
        <translation>Geben Sie den Namen ein, nach dem gefiltert wird.</translation>
    </message>
    <message>
        <source>Enter the query to filter by..tooltip</source>
        <translation>Geben Sie die Abfrage ein, nach der gefiltert wird.</translation>
    </message>
</context>
<context>
    <name>FixtureGroupModel</name>
    <message>
        <source>Name.txt</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>UUID.txt</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>Type.txt</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>The group already contains this item..txt</source>
        <translation>Die Gruppe enthält dieses Element bereits.</translation>
    </message>
    <message>
        <source>A group must not contain itself..txt</source>
        <translation>Eine Gruppe darf sich nicht selbst enthalten.</translation>
    </message>
    <message>
        <source>Adding the group &quot;%1&quot; to &quot;%2&quot; would make it contain itself: %3..txt</source>
        <translation>Wird die Gruppe &quot;%1&quot; in &quot;%2&quot; aufgenommen, enthält &quot;%2&quot; sich selbst: %3.</translation>
    </message>
    <message>
        <source>The group no longer holds this item..txt</source>
        <translation>Die Gruppe enthält dieses Element nicht mehr.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was deleted by another user or program. Nothing was saved..txt</source>
        <translation>&quot;%1&quot; wurde von einem anderen Benutzer oder Programm gelöscht. Es wurde nichts gespeichert.</translation>
    </message>
    <message>
        <source>The fixture groups were changed by another user or program. Nothing was saved; what is stored now is shown..txt</source>
        <translation>Die Vorrichtungsgruppen wurden von einem anderen Benutzer oder Programm geändert. Es wurde nichts gespeichert; angezeigt wird der jetzt gespeicherte Stand.</translation>
    </message>
</context>
<context>
    <name>FixtureListView</name>
    <message>
        <source>No fixture matches &quot;%1&quot;..txt</source>
        <translation>Keine Vorrichtung passt zu &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>FixtureListViewDelegateWidget</name>
    <message>
        <source>Name:.txt</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Factory ID:.txt</source>
        <translation>Werks-ID:</translation>
    </message>
    <message>
        <source>Ident number:.txt</source>
        <translation>Identnummer:</translation>
    </message>
</context>
<context>
    <name>FixtureListViewDelegateWidgetMinimal</name>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
</context>
<context>
    <name>FixtureManagerDialog</name>
    <message>
        <source>Fixture manager.txt</source>
        <translation>Vorrichtungsmanager</translation>
    </message>
    <message>
        <source>Fixtures.txt</source>
        <translation>Vorrichtungen</translation>
    </message>
    <message>
        <source>Shows available fixtures and their details..tooltip</source>
        <translation>Die verfügbaren Vorrichtungen und ihre Details anzeigen.</translation>
    </message>
    <message>
        <source>Available fixtures.txt</source>
        <translation>Verfügbare Vorrichtungen</translation>
    </message>
    <message>
        <source>Fixture details.txt</source>
        <translation>Vorrichtungsdetails</translation>
    </message>
    <message>
        <source>Available fixtures.tooltip</source>
        <translation>Eine der verfügbaren Vorrichtungen auswählen.</translation>
    </message>
    <message>
        <source>Name:.txt</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Factory ID:.txt</source>
        <translation>Werks-ID:</translation>
    </message>
    <message>
        <source>Ident number:.txt</source>
        <translation>Identnummer:</translation>
    </message>
    <message>
        <source>Calibration date:.txt</source>
        <translation>Kalibrierdatum:</translation>
    </message>
    <message>
        <source>Expiration date:.txt</source>
        <translation>Ablaufdatum:</translation>
    </message>
    <message>
        <source>Status:.txt</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Active.txt</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Inactive.txt</source>
        <translation>Inaktiv</translation>
    </message>
    <message>
        <source>broken.txt</source>
        <translation>Defekt</translation>
    </message>
    <message>
        <source>Image:.txt</source>
        <translation>Bild:</translation>
    </message>
    <message>
        <source>Create a new fixture..tooltip</source>
        <translation>Eine neue Vorrichtung anlegen.</translation>
    </message>
    <message>
        <source>Delete the selected fixture.tooltip</source>
        <translation>Die ausgewählte Vorrichtung löschen.</translation>
    </message>
    <message>
        <source>Loads the selected fixture..tooltip</source>
        <translation>Die ausgewählte Vorrichtung laden.</translation>
    </message>
    <message>
        <source>Calibrate the fixture..tooltip</source>
        <translation>Die Vorrichtung kalibrieren.</translation>
    </message>
    <message>
        <source>Opens the dialog to inspect the database structure of the selected item..tooltip</source>
        <translation>Die Datenbankstruktur der ausgewählten Vorrichtung untersuchen.</translation>
    </message>
    <message>
        <source>Fixture groups.txt</source>
        <translation>Vorrichtungsgruppen</translation>
    </message>
    <message>
        <source>Create and manage fixture groups..tooltip</source>
        <translation>Vorrichtungsgruppen anlegen und verwalten.</translation>
    </message>
    <message>
        <source>Shows available fixtures..tooltip</source>
        <translation>Die verfügbaren Vorrichtungen anzeigen.</translation>
    </message>
    <message>
        <source>Groups.txt</source>
        <translation>Gruppen</translation>
    </message>
    <message>
        <source>Shows the fixture group overview..tooltip</source>
        <translation>Eine Übersicht der Vorrichtungsgruppen anzeigen.</translation>
    </message>
    <message>
        <source>Available fixture groups..tooltip</source>
        <translation>Eine der verfügbaren Vorrichtungsgruppen auswählen.</translation>
    </message>
    <message>
        <source>Enter a search item.tooltip</source>
        <translation>Einen Suchbegriff eingeben.</translation>
    </message>
    <message>
        <source>Search....txt</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Shows fixture groups and their elements..tooltip</source>
        <translation>Die Vorrichtungsgruppen und ihre Elemente anzeigen.</translation>
    </message>
    <message>
        <source>Add the item to the currently selected group..tooltip</source>
        <translation>Das Element der ausgewählten Gruppe hinzufügen.</translation>
    </message>
    <message>
        <source>Removes the selected item from the group.tooltip</source>
        <translation>Das ausgewählte Element aus seiner Gruppe entfernen.</translation>
    </message>
    <message>
        <source>Opens the dialog for adding a fixture group.tooltip</source>
        <translation>Eine Vorrichtungsgruppe anlegen.</translation>
    </message>
    <message>
        <source>Deletes the fixture group.tooltip</source>
        <translation>Die ausgewählte Vorrichtungsgruppe löschen.</translation>
    </message>
    <message>
        <source>Opens the dialog for defining a fixture filter.tooltip</source>
        <translation>Der ausgewählten Gruppe einen Filter hinzufügen.</translation>
    </message>
    <message>
        <source>Opens the dialog for editing the selected filter.tooltip</source>
        <translation>Den ausgewählten Filter bearbeiten.</translation>
    </message>
    <message>
        <source>Move the item up..tooltip</source>
        <translation>Das Element nach oben verschieben.</translation>
    </message>
    <message>
        <source>Move the item down..tooltip</source>
        <translation>Das Element nach unten verschieben.</translation>
    </message>
    <message>
        <source>Unloads the fixture..tooltip</source>
        <translation>Die aktive Vorrichtung entladen.</translation>
    </message>
    <message>
        <source>The fixtures could not be loaded..txt</source>
        <translation>Die Vorrichtungen konnten nicht geladen werden.</translation>
    </message>
    <message>
        <source>The fixture groups could not be loaded..txt</source>
        <translation>Die Vorrichtungsgruppen konnten nicht geladen werden.</translation>
    </message>
    <message>
        <source>Error.txt</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Your account lacks permission required for this operation..txt</source>
        <translation>Ihrem Benutzerkonto fehlt die Berechtigung für diesen Vorgang.</translation>
    </message>
    <message>
        <source>The calibration script was not found..txt</source>
        <translation>Das Kalibrierskript wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>No image selected.
Click this button to select an image.txt</source>
        <translation>Kein Bild ausgewählt.
Zum Auswählen hier klicken.</translation>
    </message>
    <message>
        <source>The fixture could not be loaded..txt</source>
        <translation>Die Vorrichtung konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>The fixture could be unloaded..txt</source>
        <translation>Die Vorrichtung konnte nicht entladen werden.</translation>
    </message>
    <message>
        <source>An unknown error occurred..txt</source>
        <translation>Ein unbekannter Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>Calibration failed..txt</source>
        <translation>Die Kalibrierung ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The fixture could not be created..txt</source>
        <translation>Die Vorrichtung konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Confirmation required.txt</source>
        <translation>Bestätigung erforderlich</translation>
    </message>
    <message>
        <source>Please confirm the deletion of fixture &quot;%1&quot;..txt</source>
        <translation>Bitte bestätigen Sie das Löschen der Vorrichtung &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Delete.txt</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Cancel.txt</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Show item structure.txt</source>
        <translation>Elementstruktur anzeigen</translation>
    </message>
    <message>
        <source>The item structure could not be shown..txt</source>
        <translation>Die Elementstruktur konnte nicht angezeigt werden.</translation>
    </message>
    <message>
        <source>Please enter a name for the new group.txt</source>
        <translation>Bitte geben Sie einen Namen für die neue Gruppe ein</translation>
    </message>
    <message>
        <source>Group name:.txt</source>
        <translation>Gruppenname:</translation>
    </message>
    <message>
        <source>The group could not be created..txt</source>
        <translation>Die Gruppe konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Please confirm the deletion of group &quot;%1&quot;..txt</source>
        <translation>Bitte bestätigen Sie das Löschen der Gruppe &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The group could not be deleted..txt</source>
        <translation>Die Gruppe konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>Invalid group index..txt</source>
        <translation>Ungültiger Gruppenindex.</translation>
    </message>
    <message>
        <source>The item could not be added to the group..txt</source>
        <translation>Das Element konnte der Gruppe nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>The item could not be removed from the group..txt</source>
        <translation>Das Element konnte nicht aus der Gruppe entfernt werden.</translation>
    </message>
    <message>
        <source>The item could not be moved..txt</source>
        <translation>Das Element konnte nicht verschoben werden.</translation>
    </message>
    <message>
        <source>Could not edit filter..txt</source>
        <translation>Der Filter konnte nicht bearbeitet werden.</translation>
    </message>
    <message>
        <source>Could not add filter..txt</source>
        <translation>Der Filter konnte nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>Help (F1).tooltip</source>
        <translation>Die Hilfe anzeigen. (F1)</translation>
    </message>
    <message>
        <source>Load the fixture first to calibrate it..txt</source>
        <translation>Laden Sie die Vorrichtung zuerst, um sie zu kalibrieren.</translation>
    </message>
    <message>
        <source>Find fixtures by name, ident number or factory ID..tooltip</source>
        <translation>Vorrichtungen nach Name, Identnummer oder Werks-ID suchen.</translation>
    </message>
    <message>
        <source>%1 (%2).txt</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>picture too large.txt</source>
        <translation>Bild zu groß</translation>
    </message>
    <message>
        <source>Loading the fixture groups....txt</source>
        <translation>Die Vorrichtungsgruppen werden geladen...</translation>
    </message>
    <message>
        <source>Move into group &quot;%1&quot;.txt</source>
        <translation>In die Gruppe &quot;%1&quot; verschieben</translation>
    </message>
    <message>
        <source>No group or member matches &quot;%1&quot;..txt</source>
        <translation>Keine Gruppe und kein Element passt zu &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Rename group....txt</source>
        <translation>Gruppe umbenennen...</translation>
    </message>
    <message>
        <source>A group named &quot;%1&quot; already exists here. Rename this one anyway?.txt</source>
        <translation>Eine Gruppe namens &quot;%1&quot; gibt es hier schon. Diese trotzdem so nennen?</translation>
    </message>
    <message>
        <source>A group named &quot;%1&quot; already exists here. Add another?.txt</source>
        <translation>Eine Gruppe namens &quot;%1&quot; gibt es hier schon. Noch eine hinzufügen?</translation>
    </message>
    <message>
        <source>Rename group.txt</source>
        <translation>Gruppe umbenennen</translation>
    </message>
    <message>
        <source>The group could not be renamed..txt</source>
        <translation>Die Gruppe konnte nicht umbenannt werden.</translation>
    </message>
    <message>
        <source>Loaded fixture.txt</source>
        <translation>Geladene Vorrichtung</translation>
    </message>
    <message>
        <source>The status of &quot;%1&quot; is &quot;%2&quot;..txt</source>
        <translation>Der Status von &quot;%1&quot; ist &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The calibration of &quot;%1&quot; expired on %2..txt</source>
        <translation>Die Kalibrierung von &quot;%1&quot; ist am %2 abgelaufen.</translation>
    </message>
    <message>
        <source>Load it anyway?.txt</source>
        <translation>Trotzdem laden?</translation>
    </message>
    <message>
        <source>Load fixture.txt</source>
        <translation>Vorrichtung laden</translation>
    </message>
</context>
<context>
    <name>FixtureModelAsyncWorker</name>
    <message>
        <source>The fixture list could not be loaded..txt</source>
        <translation>Die Vorrichtungsliste konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>An error ocurred while retrieving informations about fixture &quot;%1&quot;.txt</source>
        <translation>Beim Lesen der Details der Vorrichtung &quot;%1&quot; ist ein Fehler aufgetreten.</translation>
    </message>
</context>
<context>
    <name>FixtureViewModel</name>
    <message>
        <source>Fixture name.txt</source>
        <translation>Vorrichtungsname</translation>
    </message>
    <message>
        <source>Factory ID.txt</source>
        <translation>Werks-ID</translation>
    </message>
    <message>
        <source>Ident number.txt</source>
        <translation>Identnummer</translation>
    </message>
    <message>
        <source>Image path.txt</source>
        <translation>Bildpfad</translation>
    </message>
    <message>
        <source>Calibration date.txt</source>
        <translation>Kalibrierdatum</translation>
    </message>
    <message>
        <source>Expiration date.txt</source>
        <translation>Ablaufdatum</translation>
    </message>
    <message>
        <source>Status.txt</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>X.txt</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y.txt</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Z.txt</source>
        <translation>Z</translation>
    </message>
    <message>
        <source>A.txt</source>
        <translation>A</translation>
    </message>
    <message>
        <source>B.txt</source>
        <translation>B</translation>
    </message>
    <message>
        <source>C.txt</source>
        <translation>C</translation>
    </message>
    <message>
        <source>UUID.txt</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>The fixture list could not be updated.txt</source>
        <translation>Die Vorrichtungsliste konnte nicht aktualisiert werden.</translation>
    </message>
    <message>
        <source>The fixture information could not be updated..txt</source>
        <translation>Die Vorrichtungsdaten konnten nicht aktualisiert werden.</translation>
    </message>
    <message>
        <source>The fixture could not be loaded..txt</source>
        <translation>Die Vorrichtung konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>The fixture could not be unloaded..txt</source>
        <translation>Die Vorrichtung konnte nicht entladen werden.</translation>
    </message>
    <message>
        <source>The fixture could not be deleted..txt</source>
        <translation>Die Vorrichtung konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>The fixture could not be added..txt</source>
        <translation>Die Vorrichtung konnte nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>An error ocurred while retrieving informations about fixture &quot;%1&quot;.txt</source>
        <translation>Beim Lesen der Details der Vorrichtung &quot;%1&quot; ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>The fixture &quot;%1&quot; was changed by another user or program. Nothing was saved; what is stored now is shown..txt</source>
        <translation>Die Vorrichtung &quot;%1&quot; wurde von einem anderen Benutzer oder Programm geändert. Es wurde nichts gespeichert; angezeigt wird der jetzt gespeicherte Stand.</translation>
    </message>
    <message>
        <source>The fixture &quot;%1&quot; was deleted by another user or program. Nothing was saved..txt</source>
        <translation>Die Vorrichtung &quot;%1&quot; wurde von einem anderen Benutzer oder Programm gelöscht. Es wurde nichts gespeichert.</translation>
    </message>
</context>
<context>
    <name>ImageDialog</name>
    <message>
        <source>Cancel.txt</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Choose an image for the fixture.txt</source>
        <translation>Bild für die Vorrichtung auswählen</translation>
    </message>
    <message>
        <source>Error.txt</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Fixture image.txt</source>
        <translation>Vorrichtungsbild</translation>
    </message>
    <message>
        <source>Image %1 could not be opened..txt</source>
        <translation>Das Bild %1 konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Images.txt</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Ok.txt</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Image %1 is too large to be shown: %2 x %3 pixels, of at most %4 million pixels..txt</source>
        <translation>Das Bild %1 ist zu groß für die Anzeige: %2 x %3 Pixel, erlaubt sind höchstens %4 Millionen Pixel.</translation>
    </message>
</context>
<context>
    <name>InspectionDialog</name>
    <message>
        <source>InspectionDialog</source>
        <translation>Inspektionsdialog</translation>
    </message>
    <message>
        <source>Details of element &quot;%1&quot;.txt</source>
        <translation>Details des Elements &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Elements of filter &quot;%1&quot;.txt</source>
        <translation>Elemente des Filters &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Reading the element....txt</source>
        <translation>Das Element wird gelesen...</translation>
    </message>
    <message>
        <source>Looking for the elements of the filter....txt</source>
        <translation>Die Elemente des Filters werden gesucht...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>The fixture &quot;%1&quot; can not be calibrated..txt</source>
        <translation>Die Vorrichtung &quot;%1&quot; kann nicht kalibriert werden.</translation>
    </message>
    <message>
        <source>The calibration process was aborted, since an error occurred during the execution of the script..txt</source>
        <translation>Die Kalibrierung wurde abgebrochen, da bei der Ausführung des Skripts ein Fehler aufgetreten ist.</translation>
    </message>
    <message>
        <source>Nameless group.txt</source>
        <translation>Namenlose Gruppe</translation>
    </message>
    <message>
        <source>Nameless fixture.txt</source>
        <translation>Namenlose Vorrichtung</translation>
    </message>
    <message>
        <source>UUID=%1.txt</source>
        <translation>UUID: %1</translation>
    </message>
    <message>
        <source>Type=%1.txt</source>
        <translation>Typ: %1</translation>
    </message>
    <message>
        <source>Group items(resolved).txt</source>
        <translation>Gruppenelemente (aufgelöst)</translation>
    </message>
    <message>
        <source>Ident number=%1.txt</source>
        <translation>Identnummer: %1</translation>
    </message>
    <message>
        <source>Factory ID=%1.txt</source>
        <translation>Werks-ID: %1</translation>
    </message>
    <message>
        <source>Status=%1.txt</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Transformation.txt</source>
        <translation>Transformation</translation>
    </message>
    <message>
        <source>x=%1.txt</source>
        <translation>X: %1</translation>
    </message>
    <message>
        <source>y=%1.txt</source>
        <translation>Y: %1</translation>
    </message>
    <message>
        <source>z=%1.txt</source>
        <translation>Z: %1</translation>
    </message>
    <message>
        <source>Yaw=%1.txt</source>
        <translation>Gieren: %1</translation>
    </message>
    <message>
        <source>Pitch=%1.txt</source>
        <translation>Nicken: %1</translation>
    </message>
    <message>
        <source>Roll=%1.txt</source>
        <translation>Rollen: %1</translation>
    </message>
    <message>
        <source>Calibration.txt</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Date=%1.txt</source>
        <translation>Datum: %1</translation>
    </message>
    <message>
        <source>Expiration date=%1.txt</source>
        <translation>Ablaufdatum: %1</translation>
    </message>
    <message>
        <source>Active.txt</source>
        <translation>Aktiv</translation>
    </message>
    <message>
        <source>Inactive.txt</source>
        <translation>Inaktiv</translation>
    </message>
    <message>
        <source>Broken.txt</source>
        <translation>Defekt</translation>
    </message>
    <message>
        <source>Undefined.txt</source>
        <translation>Undefiniert</translation>
    </message>
    <message>
        <source>Not calibrated.txt</source>
        <translation>Nicht kalibriert</translation>
    </message>
    <message>
        <source>Calibrated.txt</source>
        <translation>Kalibriert</translation>
    </message>
    <message>
        <source>Expired.txt</source>
        <translation>Abgelaufen</translation>
    </message>
    <message>
        <source>Unknown.txt</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Fixture.txt</source>
        <translation>Vorrichtung</translation>
    </message>
    <message>
        <source>Group.txt</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Ident number.txt</source>
        <translation>Identnummer</translation>
    </message>
    <message>
        <source>Name.txt</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Query.txt</source>
        <translation>Abfrage</translation>
    </message>
    <message>
        <source>Filter &quot;%1&quot; failed: %2.txt</source>
        <translation>Filter &quot;%1&quot; fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>Missing element: it no longer exists.txt</source>
        <translation>Fehlendes Element: Es existiert nicht mehr.</translation>
    </message>
    <message>
        <source>The calibration script was not found..txt</source>
        <translation>Das Kalibrierskript wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The query is empty..txt</source>
        <translation>Die Abfrage ist leer.</translation>
    </message>
    <message>
        <source>The query is not valid at line %1, column %2: %3.txt</source>
        <translation>Die Abfrage ist in Zeile %1, Spalte %2 ungültig: %3</translation>
    </message>
    <message>
        <source>The query is not valid: %1.txt</source>
        <translation>Die Abfrage ist ungültig: %1</translation>
    </message>
    <message>
        <source>The query failed at line %1, column %2: %3.txt</source>
        <translation>Die Abfrage ist in Zeile %1, Spalte %2 fehlgeschlagen: %3</translation>
    </message>
    <message>
        <source>The query failed: %1.txt</source>
        <translation>Die Abfrage ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The query gives the value &quot;%1&quot;, which is no element of the database; a query must select elements..txt</source>
        <translation>Die Abfrage liefert den Wert &quot;%1&quot;, der kein Element der Datenbank ist; eine Abfrage muss Elemente auswählen.</translation>
    </message>
    <message>
        <source>The query may read the machine database only; reading &quot;%1&quot; is refused..txt</source>
        <translation>Die Abfrage darf nur die Maschinendatenbank lesen; das Lesen von &quot;%1&quot; wird verweigert.</translation>
    </message>
    <message>
        <source>The query is too slow: it did not finish within %1 seconds and was stopped..txt</source>
        <translation>Die Abfrage ist zu langsam: Sie war nach %1 Sekunden nicht fertig und wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The query needed more memory than a query may take and was stopped..txt</source>
        <translation>Die Abfrage brauchte mehr Speicher, als eine Abfrage belegen darf, und wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The query cannot be run: %1.txt</source>
        <translation>Die Abfrage lässt sich nicht ausführen: %1</translation>
    </message>
</context>
<context>
    <name>QtOptaskGeneric</name>
    <message>
        <source>OptaskInfo.txt</source>
        <translation>Verwaltet die Vorrichtungen der Messmaschine: laden, entladen, kalibrieren, anlegen und gruppieren.</translation>
    </message>
    <message>
        <source>User control.txt</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>You have to login in order to use the fixture manager..txt</source>
        <translation>Sie müssen sich anmelden, um den Vorrichtungsmanager zu benutzen.</translation>
    </message>
</context>
</TS>
