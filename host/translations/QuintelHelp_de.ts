<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>HelpFile</name>
    <message>
        <source>Could not write the help file %1.</source>
        <translation>Die Hilfedatei %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Could not pack %1 into the help file.</source>
        <translation>%1 konnte nicht in die Hilfedatei gepackt werden.</translation>
    </message>
</context>
<context>
    <name>quintel::help::HelpWindow</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Stichwort</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>%1 - Help</source>
        <translation>%1 - Hilfe</translation>
    </message>
</context>
</TS>
