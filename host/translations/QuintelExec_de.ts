<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandExecution</name>
    <message>
        <source>%1: parameter %2 is missing</source>
        <translation>%1: Der Parameter %2 fehlt</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not an output</source>
        <translation>%1: Der Parameter %2 ist keine Ausgabe</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a text</source>
        <translation>%1: Der Parameter %2 ist kein Text</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not an integer</source>
        <translation>%1: Der Parameter %2 ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a number</source>
        <translation>%1: Der Parameter %2 ist keine Zahl</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a text array</source>
        <translation>%1: Der Parameter %2 ist keine Textliste</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a text output</source>
        <translation>%1: Der Parameter %2 ist keine Textausgabe</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not an integer output</source>
        <translation>%1: Der Parameter %2 ist keine Ausgabe einer ganzen Zahl</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a number output</source>
        <translation>%1: Der Parameter %2 ist keine Zahlenausgabe</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a text array output</source>
        <translation>%1: Der Parameter %2 ist keine Ausgabe einer Textliste</translation>
    </message>
    <message>
        <source>%1: a parameter without a name was set</source>
        <translation>%1: Ein Parameter ohne Namen wurde gesetzt</translation>
    </message>
    <message>
        <source>The command %1 is not available.</source>
        <translation>Der Befehl %1 ist nicht verfügbar.</translation>
    </message>
</context>
</TS>
