<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DefineFixtureDialog</name>
    <message>
        <source>Define fixture</source>
        <translation>Vorrichtung anlegen</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;Factory ID:</source>
        <translation>&amp;Werks-ID:</translation>
    </message>
    <message>
        <source>&amp;Ident number:</source>
        <translation>&amp;Identnummer:</translation>
    </message>
    <message>
        <source>Enter a name for the new fixture.</source>
        <translation>Geben Sie einen Namen für die neue Vorrichtung ein.</translation>
    </message>
    <message>
        <source>A fixture named &quot;%1&quot; exists already.</source>
        <translation>Eine Vorrichtung namens &quot;%1&quot; gibt es bereits.</translation>
    </message>
    <message>
        <source>The ident number &quot;%1&quot; is already used by the fixture &quot;%2&quot;; filters by ident number will select both.</source>
        <translation>Die Identnummer &quot;%1&quot; wird schon von der Vorrichtung &quot;%2&quot; verwendet; Filter nach Identnummer wählen beide aus.</translation>
    </message>
    <message>
        <source>The factory ID &quot;%1&quot; is already used by the fixture &quot;%2&quot;.</source>
        <translation>Die Werks-ID &quot;%1&quot; wird schon von der Vorrichtung &quot;%2&quot; verwendet.</translation>
    </message>
    <message>
        <source>The name is saved as &quot;%1&quot;, without the white space at its ends.</source>
        <translation>Der Name wird als &quot;%1&quot; gespeichert, ohne die Leerraumzeichen an seinen Enden.</translation>
    </message>
    <message>
        <source>The factory ID is saved as &quot;%1&quot;, without the white space at its ends.</source>
        <translation>Die Werksnummer wird als &quot;%1&quot; gespeichert, ohne die Leerraumzeichen an ihren Enden.</translation>
    </message>
    <message>
        <source>The ident number is saved as &quot;%1&quot;, without the white space at its ends.</source>
        <translation>Die Identnummer wird als &quot;%1&quot; gespeichert, ohne die Leerraumzeichen an ihren Enden.</translation>
    </message>
</context>
<context>
    <name>FixtureCommands</name>
    <message>
        <source>%1: unknown parameter %2.</source>
        <translation>%1: Unbekannter Parameter %2.</translation>
    </message>
    <message>
        <source>%1: no fixture name given.</source>
        <translation>%1: Kein Vorrichtungsname angegeben.</translation>
    </message>
    <message>
        <source>%1: there is no fixture &quot;%2&quot;.</source>
        <translation>%1: Es gibt keine Vorrichtung &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>%1: the status %2 is unknown (1 active, 2 inactive, 0 broken, 4 undefined).</source>
        <translation>%1: Der Status %2 ist unbekannt (1 aktiv, 2 inaktiv, 0 defekt, 4 undefiniert).</translation>
    </message>
    <message>
        <source>Fixture &quot;%1&quot; has no image.</source>
        <translation>Die Vorrichtung &quot;%1&quot; hat kein Bild.</translation>
    </message>
    <message>
        <source>%1: the image path is no UTF-8 text.</source>
        <translation>%1: Der Bildpfad ist kein UTF-8-Text.</translation>
    </message>
    <message>
        <source>%1: the dialog can only be opened in the GUI thread.</source>
        <translation>%1: Der Dialog kann nur im GUI-Thread geöffnet werden.</translation>
    </message>
    <message>
        <source>%1: a fixture named &quot;%2&quot; exists already.</source>
        <translation>%1: Eine Vorrichtung namens &quot;%2&quot; gibt es bereits.</translation>
    </message>
    <message>
        <source>%1malformed statement &quot;%2&quot;, expected &quot;%3&quot; from 0 to %4.</source>
        <translation>%1fehlerhafte Anweisung &quot;%2&quot;, erwartet wird &quot;%3&quot; von 0 bis %4.</translation>
    </message>
    <message>
        <source>The script %1 does not exist.</source>
        <translation>Das Skript %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The script %1 could not be read: %2.</source>
        <translation>Das Skript %1 konnte nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>%1, line %2: </source>
        <translation>%1, Zeile %2: </translation>
    </message>
    <message>
        <source>%1malformed statement &quot;%2&quot;, expected &quot;fail TEXT&quot;.</source>
        <translation>%1fehlerhafte Anweisung &quot;%2&quot;, erwartet wird &quot;fail TEXT&quot;.</translation>
    </message>
    <message>
        <source>%1unknown statement &quot;%2&quot;.</source>
        <translation>%1unbekannte Anweisung &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>No fixture is loaded on the machine.</source>
        <translation>Auf der Maschine ist keine Vorrichtung geladen.</translation>
    </message>
    <message>
        <source>%1: no script file given.</source>
        <translation>%1: Keine Skriptdatei angegeben.</translation>
    </message>
    <message>
        <source>%1: %2 &quot;%3&quot; begins or ends with white space; give it without.</source>
        <translation>%1: %2 &quot;%3&quot; beginnt oder endet mit Leerraumzeichen; bitte ohne diese angeben.</translation>
    </message>
    <message>
        <source>%1: the fixture &quot;%2&quot; was changed by another user or program since it was read; nothing was saved.</source>
        <translation>%1: Die Vorrichtung &quot;%2&quot; wurde seit dem Lesen von einem anderen Benutzer oder Programm geändert; es wurde nichts gespeichert.</translation>
    </message>
</context>
</TS>
