<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>HelpFile</name>
    <message>
        <source>Could not write the help file %1.</source>
        <translation>Could not write the help file %1.</translation>
    </message>
    <message>
        <source>Could not pack %1 into the help file.</source>
        <translation>Could not pack %1 into the help file.</translation>
    </message>
</context>
<context>
    <name>quintel::help::HelpWindow</name>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>%1 - Help</source>
        <translation>%1 - Help</translation>
    </message>
</context>
</TS>
