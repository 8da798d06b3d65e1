<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>DefineFixtureDialog</name>
    <message>
        <source>Define fixture</source>
        <translation>Define fixture</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;Factory ID:</source>
        <translation>&amp;Factory ID:</translation>
    </message>
    <message>
        <source>&amp;Ident number:</source>
        <translation>&amp;Ident number:</translation>
    </message>
    <message>
        <source>Enter a name for the new fixture.</source>
        <translation>Enter a name for the new fixture.</translation>
    </message>
    <message>
        <source>A fixture named &quot;%1&quot; exists already.</source>
        <translation>A fixture named &quot;%1&quot; exists already.</translation>
    </message>
    <message>
        <source>The ident number &quot;%1&quot; is already used by the fixture &quot;%2&quot;; filters by ident number will select both.</source>
        <translation>The ident number &quot;%1&quot; is already used by the fixture &quot;%2&quot;; filters by ident number will select both.</translation>
    </message>
    <message>
        <source>The factory ID &quot;%1&quot; is already used by the fixture &quot;%2&quot;.</source>
        <translation>The factory ID &quot;%1&quot; is already used by the fixture &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>The name is saved as &quot;%1&quot;, without the white space at its ends.</source>
        <translation>The name is saved as &quot;%1&quot;, without the white space at its ends.</translation>
    </message>
    <message>
        <source>The factory ID is saved as &quot;%1&quot;, without the white space at its ends.</source>
        <translation>The factory ID is saved as &quot;%1&quot;, without the white space at its ends.</translation>
    </message>
    <message>
        <source>The ident number is saved as &quot;%1&quot;, without the white space at its ends.</source>
        <translation>The ident number is saved as &quot;%1&quot;, without the white space at its ends.</translation>
    </message>
</context>
<context>
    <name>FixtureCommands</name>
    <message>
        <source>%1: unknown parameter %2.</source>
        <translation>%1: unknown parameter %2.</translation>
    </message>
    <message>
        <source>%1: no fixture name given.</source>
        <translation>%1: no fixture name given.</translation>
    </message>
    <message>
        <source>%1: there is no fixture &quot;%2&quot;.</source>
        <translation>%1: there is no fixture &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>%1: the status %2 is unknown (1 active, 2 inactive, 0 broken, 4 undefined).</source>
        <translation>%1: the status %2 is unknown (1 active, 2 inactive, 0 broken, 4 undefined).</translation>
    </message>
    <message>
        <source>Fixture &quot;%1&quot; has no image.</source>
        <translation>Fixture &quot;%1&quot; has no image.</translation>
    </message>
    <message>
        <source>%1: the image path is no UTF-8 text.</source>
        <translation>%1: the image path is no UTF-8 text.</translation>
    </message>
    <message>
        <source>%1: the dialog can only be opened in the GUI thread.</source>
        <translation>%1: the dialog can only be opened in the GUI thread.</translation>
    </message>
    <message>
        <source>%1: a fixture named &quot;%2&quot; exists already.</source>
        <translation>%1: a fixture named &quot;%2&quot; exists already.</translation>
    </message>
    <message>
        <source>%1malformed statement &quot;%2&quot;, expected &quot;%3&quot; from 0 to %4.</source>
        <translation>%1malformed statement &quot;%2&quot;, expected &quot;%3&quot; from 0 to %4.</translation>
    </message>
    <message>
        <source>The script %1 does not exist.</source>
        <translation>The script %1 does not exist.</translation>
    </message>
    <message>
        <source>The script %1 could not be read: %2.</source>
        <translation>The script %1 could not be read: %2.</translation>
    </message>
    <message>
        <source>%1, line %2: </source>
        <translation>%1, line %2: </translation>
    </message>
    <message>
        <source>%1malformed statement &quot;%2&quot;, expected &quot;fail TEXT&quot;.</source>
        <translation>%1malformed statement &quot;%2&quot;, expected &quot;fail TEXT&quot;.</translation>
    </message>
    <message>
        <source>%1unknown statement &quot;%2&quot;.</source>
        <translation>%1unknown statement &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>No fixture is loaded on the machine.</source>
        <translation>No fixture is loaded on the machine.</translation>
    </message>
    <message>
        <source>%1: no script file given.</source>
        <translation>%1: no script file given.</translation>
    </message>
    <message>
        <source>%1: %2 &quot;%3&quot; begins or ends with white space; give it without.</source>
        <translation>%1: %2 &quot;%3&quot; begins or ends with white space; give it without.</translation>
    </message>
    <message>
        <source>%1: the fixture &quot;%2&quot; was changed by another user or program since it was read; nothing was saved.</source>
        <translation>%1: the fixture &quot;%2&quot; was changed by another user or program since it was read; nothing was saved.</translation>
    </message>
</context>
</TS>
