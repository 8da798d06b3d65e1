<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CommandExecution</name>
    <message>
        <source>%1: parameter %2 is missing</source>
        <translation>%1: parameter %2 is missing</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not an output</source>
        <translation>%1: parameter %2 is not an output</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a text</source>
        <translation>%1: parameter %2 is not a text</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not an integer</source>
        <translation>%1: parameter %2 is not an integer</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a number</source>
        <translation>%1: parameter %2 is not a number</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a text array</source>
        <translation>%1: parameter %2 is not a text array</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a text output</source>
        <translation>%1: parameter %2 is not a text output</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not an integer output</source>
        <translation>%1: parameter %2 is not an integer output</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a number output</source>
        <translation>%1: parameter %2 is not a number output</translation>
    </message>
    <message>
        <source>%1: parameter %2 is not a text array output</source>
        <translation>%1: parameter %2 is not a text array output</translation>
    </message>
    <message>
        <source>%1: a parameter without a name was set</source>
        <translation>%1: a parameter without a name was set</translation>
    </message>
    <message>
        <source>The command %1 is not available.</source>
        <translation>The command %1 is not available.</translation>
    </message>
</context>
</TS>
