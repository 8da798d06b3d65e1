<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>QtOptaskGeneric</name>
    <message>
        <source>OptaskInfo.txt</source>
        <translation>Manages the fixtures of the measuring machine: load, unload, calibrate, define and group them.</translation>
    </message>
    <message>
        <source>User control.txt</source>
        <translation>User control</translation>
    </message>
    <message>
        <source>You have to login in order to use the fixture manager..txt</source>
        <translation>You have to login in order to use the fixture manager.</translation>
    </message>
</context>
</TS>
