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
<BODY>Какие города стоят на реке?<BR><IMG src="three-kinds.files/dot.bmp"></BODY>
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
<Conf>
=:cntF
0
=:cntV
3
End <Conf>
