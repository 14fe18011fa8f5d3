<№1>
=:cntTO
2
=:tOtv2
2
=:tOtv1
0
=:cntO
4
=:Otv4
4. Берлин
=:Otv3
3. Рим
=:Otv2
2. Лондон
=:Otv1
1. Париж
=:TypAnsw
1
=:Vpr
<HTML>
<BODY>Какие города стоят на реке?</BODY>
</HTML>
End <№1>
<№2>
=:AnswR
4#9#2#
=:AnswL
2+2#3*3#1+1#
=:TypAnsw
2
=:Vpr
<HTML>
<BODY>Сопоставьте</BODY>
</HTML>
End <№2>
<№3>
=:Registr
false
=:Maska
false
=:AStr
МОСКВА
=:TypAnsw
3
=:Vpr
<HTML>
<BODY>Столица России?</BODY>
</HTML>
End <№3>
<№4>
=:Registr
true
=:Maska
true
=:AStr
кислород водород
=:TypAnsw
3
=:Vpr
<HTML>
<BODY>Из чего состоит вода?</BODY>
</HTML>
End <№4>
<Conf>
=:cntF
0
=:cntV
4
End <Conf>
